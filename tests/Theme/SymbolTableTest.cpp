// The symbol table against the names the views use and the font's own code points.

#include "Theme/SymbolTable.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QFontDatabase>
#include <QRegularExpression>
#include <QSet>

using namespace qm;

namespace {

// A file that cannot be opened gives an empty list rather than a failure here. The test that calls
// this checks the list's size, so a lost file cannot pass as "no names to check". Blank lines and
// lines starting with # are skipped.
QStringList namesUsed()
{
    QFile file(QStringLiteral(QM_TEST_SOURCE_DIR "/symbol-names.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList names;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QString name = QString::fromUtf8(line).trimmed();
        if (!name.isEmpty() && !name.startsWith(u'#'))
            names << name;
    }
    return names;
}

// Every text of the program's own sources that names a symbol, with the files naming it. A symbol
// name is a dotted lower-case literal anywhere ("photo.on.rectangle" handed to an insight, a place's
// "menubar.dock.rectangle"), or any literal where a symbol is bound: a QML `symbol...:` binding, a
// `Symbol { name: ... }`, a C++ `symbol... =`, or the return of a C++ function named for symbols.
// Dotted literals that are file names or keys of another namespace are left out by their shape; a
// literal a binding compares with or translates is not a symbol either.
QMap<QString, QStringList> symbolNamesInSources()
{
    // The whole literal must fit and hold at least one dot: "doc.on.doc" is taken, "tray" and
    // "Doc.on" are not. The raw string needs its own delimiter because the pattern itself contains
    // a bracket followed by a quote.
    static const QRegularExpression dotted(QStringLiteral(R"re("([a-z][a-z0-9]*(?:\.[a-z0-9]+)+)")re"));
    // The first half drops a literal by its leading word, the second by its last part: "user.name"
    // and "main.js" both go, "eject.fill" stays. This filter serves the dotted scan alone;
    // literals found through a binding do not pass through it.
    static const QRegularExpression notASymbol(QStringLiteral(
        R"re(^(?:org|app|quillmoor|qm|cmd|fuse|user|kind|health)\.|)re"
        R"re(\.(?:js|json|html|css|txt|pdf|png|svg|plist|toml|xml|yaml|gradle|kts|mod|ini|db|swift|sock|[0-9]+)$)re"));
    // A literal after `=` or `(` is compared with or translated, not bound.
    static const QRegularExpression literal(QStringLiteral(R"re(([=(]\s*)?"([^"\n]*)")re"));
    // The span ends at a semicolon, comma, closing brace or line end, so a conditional keeps both
    // of its branches: `symbol: on ? "pause" : "play"` yields two names.
    static const QRegularExpression qmlBinding(QStringLiteral(R"re(\b\w*[sS]ymbol\w*\s*:\s*([^;,}\n]*))re"));
    static const QRegularExpression qmlSymbol(QStringLiteral(R"re(\bSymbol\s*\{([^{}]*)\})re"));
    static const QRegularExpression qmlName(QStringLiteral(R"re(\bname\s*:\s*([^;,}\n]*))re"));
    // The literal must follow the single `=` directly or inside one of the two wrappers. In
    // `symbol == "x"` the second `=` stands in the way, so a comparison is not taken.
    static const QRegularExpression cppAssign(QStringLiteral(
        R"re(\b\w*[sS]ymbol\w*\s*=\s*(?:QStringLiteral\(|QString::fromLatin1\()?"([^"\n]*)")re"));
    // The body runs to the first closing brace at the start of a line, so inner, indented braces
    // do not end it. The dot has to match line breaks for a body of several lines to be captured.
    static const QRegularExpression cppFunction(QStringLiteral(
        R"re(\n(?:static\s+)?(?:QString|const char\s*\*)\s+(?:\w+::)*\w*[sS]ymbol\w*\([^)]*\)[^;{]*\{(.*?)\n\})re"),
        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression cppReturn(QStringLiteral(
        R"re(return\s+(?:QStringLiteral\(|QString::fromLatin1\()?"([^"\n]*)")re"));

    // Symbol name to the files naming it; the map is sorted, so failures come out in name order.
    QMap<QString, QStringList> names;
    const QString root = QStringLiteral(QM_PROJECT_SOURCE_DIR "/src");
    QDirIterator it(root, {QStringLiteral("*.qml"), QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        // The extra one drops the slash after the root, leaving a path relative to src for the
        // failure messages.
        const QString where = file.fileName().mid(root.size() + 1);
        const bool qml = where.endsWith(QLatin1String(".qml"));
        // An empty literal is no name, and a file is listed once per name however often it uses
        // it.
        auto note = [&](const QString& name) {
            if (!name.isEmpty() && !names[name].contains(where))
                names[name].append(where);
        };
        // A captured first group means the literal follows `=` or `(`. In `kind === "folder" ?
        // "tray" : "doc"` the span gives "tray" and "doc" but not "folder".
        auto noteLiteralsOf = [&](const QString& span) {
            for (auto m = literal.globalMatch(span); m.hasNext();) {
                const auto found = m.next();
                if (!found.hasCaptured(1))
                    note(found.captured(2));
            }
        };
        // This pass runs over the whole text of QML and C++ files alike, comments included; the
        // passes below add the names without a dot.
        for (auto m = dotted.globalMatch(text); m.hasNext();) {
            const QString name = m.next().captured(1);
            if (!notASymbol.match(name).hasMatch())
                note(name);
        }
        if (qml) {
            for (auto m = qmlBinding.globalMatch(text); m.hasNext();)
                noteLiteralsOf(m.next().captured(1));
            // `name:` is a common property, so it counts only inside a Symbol block. The block
            // pattern admits no inner braces.
            for (auto m = qmlSymbol.globalMatch(text); m.hasNext();) {
                const QString block = m.next().captured(1);
                for (auto n = qmlName.globalMatch(block); n.hasNext();)
                    noteLiteralsOf(n.next().captured(1));
            }
        } else {
            for (auto m = cppAssign.globalMatch(text); m.hasNext();)
                note(m.next().captured(1));
            // Two stages: first the function's body, then the literals returned directly in it, so
            // returns of other functions are not taken for symbols.
            for (auto m = cppFunction.globalMatch(text); m.hasNext();) {
                const QString body = m.next().captured(1);
                for (auto r = cppReturn.globalMatch(body); r.hasNext();)
                    note(r.next().captured(1));
            }
        }
    }
    return names;
}

} // namespace

TEST(SymbolTable, HasAGlyphForEverySymbolNamedInTheSources)
{
    const QMap<QString, QStringList> names = symbolNamesInSources();
    // The scan must reach the views' and the models' names alike, or it proves nothing.
    ASSERT_GE(names.size(), 150);
    // "tray", "waveform" and "xmark" have no dot, so only the binding patterns can find them; the
    // other two can come from the dotted scan. Together they show that both routes work.
    for (const char* known : {"eject.fill", "tray", "doc.on.doc", "waveform", "xmark"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(known))) << known;
    const SymbolTable& table = SymbolTable::shared();
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        // A missing name is reported with the files that use it, and the loop goes on to show the
        // remaining ones in the same run.
        SCOPED_TRACE(it.value().join(QStringLiteral(", ")).toStdString());
        EXPECT_TRUE(table.contains(it.key())) << it.key().toStdString();
    }
}

TEST(SymbolTable, HasAGlyphForEveryNameTheViewsUse)
{
    const QStringList names = namesUsed();
    // Guards against a names file that is missing or nearly empty, with which the loop below would
    // pass without checking much.
    ASSERT_GE(names.size(), 150);
    const SymbolTable& table = SymbolTable::shared();
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(table.contains(name));
        // Being in the table is not enough: an entry that carried the neutral code point would
        // pass the check above and still draw the fallback.
        EXPECT_NE(table.glyph(name), QString(QChar(SymbolTable::neutralCodepoint())));
    }
}

TEST(SymbolTable, EntriesAreUniqueAndUnknownNamesDrawTheNeutralGlyph)
{
    QSet<QString> seen;
    // The raw entries are walked because a lookup by name returns one glyph and could not reveal a
    // second entry with the same name.
    for (const auto& entry : SymbolTable::entries()) {
        EXPECT_FALSE(seen.contains(QString::fromLatin1(entry.name))) << entry.name;
        seen.insert(QString::fromLatin1(entry.name));
    }
    EXPECT_EQ(SymbolTable::shared().glyph(QStringLiteral("no.such.symbol")),
              QString(QChar(SymbolTable::neutralCodepoint())));
    // One glyph is pinned to its number, so the test does not rest on the table's own answers
    // alone.
    EXPECT_EQ(SymbolTable::shared().glyph(QStringLiteral("eject.fill")), QString(QChar(0xe8fb)));
}

TEST(SymbolTable, CodePointsMatchTheInstalledFont)
{
    // The font package ships its name-to-code-point map; every entry's glyph must be the one named.
    QFile map(QStringLiteral("/usr/share/fonts-material-design-icons-iconfont/scss/_variables.scss"));
    // Without the package there is nothing to compare with, so the test is skipped rather than
    // failed.
    if (!map.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "fonts-material-design-icons-iconfont is not installed";
    QHash<QString, uint> codepoints;
    // Matches pairs such as `"some_name": e8fb`; the second part is read as hexadecimal, here
    // 59643.
    const QRegularExpression line(QStringLiteral("\"([a-z0-9_]+)\": ([0-9a-f]+)"));
    auto it = line.globalMatch(QString::fromUtf8(map.readAll()));
    while (it.hasNext()) {
        const auto m = it.next();
        codepoints.insert(m.captured(1), m.captured(2).toUInt(nullptr, 16));
    }
    for (const auto& entry : SymbolTable::entries()) {
        SCOPED_TRACE(entry.name);
        // Must stop the test: for an absent name the lookup below would return 0 and report a
        // misleading mismatch.
        ASSERT_TRUE(codepoints.contains(QString::fromLatin1(entry.material))) << entry.material;
        EXPECT_EQ(codepoints.value(QString::fromLatin1(entry.material)), uint(entry.codepoint));
    }
    // Right numbers draw nothing useful without the font, so it must also be loaded and its family
    // known to Qt.
    EXPECT_TRUE(SymbolTable::shared().fontLoaded());
    EXPECT_TRUE(QFontDatabase::families().contains(SymbolTable::shared().fontFamily()));
}

#include "Theme/FileTypeIcon.h"

TEST(FileTypeIcon, ComesFromTheIconThemeByContentType)
{
    if (!QFile::exists(QStringLiteral("/usr/share/icons/Adwaita/index.theme")))
        GTEST_SKIP() << "the Adwaita icon theme is not installed";
    // The icon name accepted as the general fallback for a type; null where any non-empty name
    // will do.
    struct Case {
        const char* type;
        const char* generic;
    } cases[] = {{"image/png", "image-x-generic"}, {"audio/mpeg", "audio-x-generic"},
                 {"application/zip", nullptr}, {"no/such-type", "text-x-generic"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        QString found;
        EXPECT_FALSE(FileTypeIcon::iconFor(QString::fromLatin1(c.type), &found).isNull());
        EXPECT_FALSE(found.isEmpty());
        // A theme may hold a more specific icon than the generic one. For "image/png" any name
        // starting with "image" is then accepted.
        if (c.generic && found != QString::fromLatin1(c.generic)) {
            EXPECT_TRUE(found.startsWith(QString::fromLatin1(c.type).section(u'/', 0, 0))) << found.toStdString();
        }
    }
    // The suffix is recognised whatever its case.
    EXPECT_EQ(FileTypeIcon::contentTypeOfName(QStringLiteral("holiday.JPG")), QStringLiteral("image/jpeg"));
}
