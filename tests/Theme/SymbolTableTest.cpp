// The symbol table against the names the views use and the font's own code points.

#include "Theme/SymbolTable.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFontDatabase>
#include <QRegularExpression>
#include <QSet>

using namespace qm;

namespace {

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

} // namespace

TEST(SymbolTable, HasAGlyphForEveryNameTheViewsUse)
{
    const QStringList names = namesUsed();
    ASSERT_GE(names.size(), 150);
    const SymbolTable& table = SymbolTable::shared();
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(table.contains(name));
        EXPECT_NE(table.glyph(name), QString(QChar(SymbolTable::neutralCodepoint())));
    }
}

TEST(SymbolTable, EntriesAreUniqueAndUnknownNamesDrawTheNeutralGlyph)
{
    QSet<QString> seen;
    for (const auto& entry : SymbolTable::entries()) {
        EXPECT_FALSE(seen.contains(QString::fromLatin1(entry.name))) << entry.name;
        seen.insert(QString::fromLatin1(entry.name));
    }
    EXPECT_EQ(SymbolTable::shared().glyph(QStringLiteral("no.such.symbol")),
              QString(QChar(SymbolTable::neutralCodepoint())));
    EXPECT_EQ(SymbolTable::shared().glyph(QStringLiteral("eject.fill")), QString(QChar(0xe8fb)));
}

TEST(SymbolTable, CodePointsMatchTheInstalledFont)
{
    // The font package ships its name-to-code-point map; every entry's glyph must be the one named.
    QFile map(QStringLiteral("/usr/share/fonts-material-design-icons-iconfont/scss/_variables.scss"));
    if (!map.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "fonts-material-design-icons-iconfont is not installed";
    QHash<QString, uint> codepoints;
    const QRegularExpression line(QStringLiteral("\"([a-z0-9_]+)\": ([0-9a-f]+)"));
    auto it = line.globalMatch(QString::fromUtf8(map.readAll()));
    while (it.hasNext()) {
        const auto m = it.next();
        codepoints.insert(m.captured(1), m.captured(2).toUInt(nullptr, 16));
    }
    for (const auto& entry : SymbolTable::entries()) {
        SCOPED_TRACE(entry.name);
        ASSERT_TRUE(codepoints.contains(QString::fromLatin1(entry.material))) << entry.material;
        EXPECT_EQ(codepoints.value(QString::fromLatin1(entry.material)), uint(entry.codepoint));
    }
    EXPECT_TRUE(SymbolTable::shared().fontLoaded());
    EXPECT_TRUE(QFontDatabase::families().contains(SymbolTable::shared().fontFamily()));
}

#include "Theme/FileTypeIcon.h"

TEST(FileTypeIcon, ComesFromTheIconThemeByContentType)
{
    if (!QFile::exists(QStringLiteral("/usr/share/icons/Adwaita/index.theme")))
        GTEST_SKIP() << "the Adwaita icon theme is not installed";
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
        if (c.generic && found != QString::fromLatin1(c.generic)) {
            EXPECT_TRUE(found.startsWith(QString::fromLatin1(c.type).section(u'/', 0, 0))) << found.toStdString();
        }
    }
    EXPECT_EQ(FileTypeIcon::contentTypeOfName(QStringLiteral("holiday.JPG")), QStringLiteral("image/jpeg"));
}
