/*
 * Lists the installed applications from their desktop entries and works out which of them an
 * installer's file name belongs to. read() walks the application folders in order of importance,
 * readEntry() parses one entry, and the catalogue's constructor turns the names it found into
 * lookup keys. Both those names and the installer names given to match() pass through normalise(),
 * so a change there shifts both sides together. match() tries a whole key first and then
 * containment. The cache keeps one catalogue behind a mutex, so that calls close together do not
 * walk the folders again.
 */
#include "Core/Sources/InstalledApps.h"

#include "Platform/Paths.h"
#include "Platform/StoredFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHashFunctions>
#include <QLocale>

#include <algorithm>

namespace qm {

namespace {

// A leading dot marks a hidden file and a trailing dot has nothing after it, so ".zip" and "foo."
// both have no extension.
QString pathExtension(const QString& name)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || dot == name.size() - 1)
        return {};
    return name.mid(dot + 1);
}

// Sorted folder listing; an unreadable folder lists nothing.
QStringList sortedNames(const QString& folder)
{
    // Hidden and system entries are asked for too, because QDir leaves them out by default, and
    // broken links count among the latter.
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    std::sort(names.begin(), names.end(), InstalledApps::codePointLess);
    return names;
}

// Undoes the escapes of a desktop entry value: "a\sb" becomes "a b". An unknown escape loses its
// backslash and keeps its character, which also turns a doubled backslash into one. A lone
// backslash at the very end stays.
QString unescape(const QByteArray& raw)
{
    const QString value = QString::fromUtf8(raw);
    QString out;
    out.reserve(value.size());
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out.append(c);
            continue;
        }
        const QChar n = value.at(++i);
        switch (n.unicode()) {
        case 's': out.append(QLatin1Char(' ')); break;
        case 'n': out.append(QLatin1Char('\n')); break;
        case 't': out.append(QLatin1Char('\t')); break;
        case 'r': out.append(QLatin1Char('\r')); break;
        default: out.append(n); break;
        }
    }
    return out;
}

} // namespace

size_t qHash(const InstalledApp& app, size_t seed)
{
    // A missing optional hashes like an empty one. The two compare unequal, which costs a
    // collision at most; equal applications still hash equally, as QHash requires.
    return qHashMulti(seed, app.path, app.name, app.bundleName.value_or(QString()),
                      app.displayName.value_or(QString()), app.bundleID.value_or(QString()));
}

bool InstalledApps::codePointLess(const QString& a, const QString& b)
{
    // Comparing QStrings directly would go by UTF-16 units, where U+1F600 (first unit D83D) sorts
    // before U+FF21. As code points it sorts after. Normalising first makes a composed "é" and "e"
    // plus a combining accent equal.
    const QList<uint> x = a.normalized(QString::NormalizationForm_C).toUcs4();
    const QList<uint> y = b.normalized(QString::NormalizationForm_C).toUcs4();
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
}

const QSet<QString>& InstalledApps::packageExtensions()
{
    // The Linux package formats sit beside the ones other systems ship installers in.
    static const QSet<QString> set{
        QStringLiteral("dmg"), QStringLiteral("pkg"), QStringLiteral("mpkg"), QStringLiteral("zip"),
        QStringLiteral("app"), QStringLiteral("iso"), QStringLiteral("xz"), QStringLiteral("gz"),
        QStringLiteral("tgz"), QStringLiteral("deb"), QStringLiteral("rpm"), QStringLiteral("appimage"),
        QStringLiteral("flatpakref"), QStringLiteral("snap"), QStringLiteral("desktop"),
    };
    return set;
}

const QSet<QString>& InstalledApps::noise()
{
    // Compared with words already lower-cased and stripped of punctuation, so an entry holding a
    // capital, a dot or a hyphen would not match anything.
    static const QSet<QString> set{
        QStringLiteral("arm64"), QStringLiteral("arm"), QStringLiteral("aarch64"), QStringLiteral("x64"),
        QStringLiteral("x86"), QStringLiteral("x8664"), QStringLiteral("amd64"), QStringLiteral("universal"),
        QStringLiteral("intel"), QStringLiteral("silicon"), QStringLiteral("apple"), QStringLiteral("mac"),
        QStringLiteral("macos"), QStringLiteral("osx"), QStringLiteral("darwin"), QStringLiteral("installer"),
        QStringLiteral("setup"), QStringLiteral("install"), QStringLiteral("latest"), QStringLiteral("release"),
        QStringLiteral("final"), QStringLiteral("copy"), QStringLiteral("dmg"), QStringLiteral("pkg"),
        QStringLiteral("zip"), QStringLiteral("app"),
        // Linux builds name their platform and package format the same way.
        QStringLiteral("linux"), QStringLiteral("i386"), QStringLiteral("i686"), QStringLiteral("deb"),
        QStringLiteral("rpm"), QStringLiteral("appimage"), QStringLiteral("snap"), QStringLiteral("flatpak"),
    };
    return set;
}

// Builds the key by dropping a known package extension, lower-casing, splitting into words and
// joining what is left. "Foo-v1.2_x86_64.AppImage" gives the words foo, v1.2, x86 and 64: v1.2 and
// 64 go as versions, x86 as noise, and the key is "foo". The key is empty when nothing remains, as
// for "setup.zip".
QString InstalledApps::normalise(const QString& name)
{
    QString base = name;
    const QString ext = pathExtension(base);
    // An unknown extension stays in the name, so the "2" of "foo-1.2" is still there for the
    // version test below. Of "foo.tar.gz" just ".gz" goes, and the key becomes "footar".
    if (!ext.isEmpty() && packageExtensions().contains(ext.toLower()))
        base.chop(ext.size() + 1);
    base = base.toLower();

    QString key;
    QString word;
    const auto flush = [&key, &word] {
        if (word.isEmpty())
            return;
        // A leading "v" is set aside for the version test alone. "v2" is dropped, while "v2ray"
        // has letters after the digit and is kept whole, "v" included.
        const QStringView rest = word.startsWith(QLatin1Char('v')) ? QStringView(word).mid(1) : QStringView(word);
        bool onlyVersion = !rest.isEmpty();
        bool digit = false;
        for (const QChar c : rest) {
            if (c.isNumber())
                digit = true;
            else if (c != QLatin1Char('.'))
                onlyVersion = false;
        }
        // Dots alone do not make a version; at least one digit is needed.
        if (!(onlyVersion && digit)) {
            QString kept;
            for (const QChar c : std::as_const(word)) {
                if (c.isLetterOrNumber())
                    kept.append(c);
            }
            if (!noise().contains(kept))
                key += kept;
        }
        word.clear();
    };
    static const QString separators = QStringLiteral(" -_()[]");
    for (const QChar c : std::as_const(base)) {
        if (separators.contains(c))
            flush();
        else
            word.append(c);
    }
    // The last word has no separator after it and would be lost without this call.
    flush();
    return key;
}

std::optional<InstalledApp> InstalledApps::readEntry(const QString& path, const QString& desktopId)
{
    InstalledApp app;
    app.path = path;
    app.name = QFileInfo(path).fileName();
    if (app.name.endsWith(QLatin1String(".desktop")))
        app.name.chop(8);

    // Entries are often links into the system's folders; a FIFO among them must not block the walk.
    const StoredFile::Contents entry = StoredFile::read(path, maxEntryBytes, StoredFile::Links::Follow);
    // The application is still installed when its entry cannot be parsed, so it is returned with
    // its path and file name. Its bundleID stays unset then, even if an id was passed.
    if (entry.status != StoredFile::Status::Opened || entry.tooLarge)
        return app;
    const QByteArray& bytes = entry.bytes;

    const QString locale = QLocale().name();                 // "de_DE"
    const QString language = locale.section(QLatin1Char('_'), 0, 0);
    bool inEntry = false;
    bool sawEntry = false;
    QHash<QByteArray, QByteArray> values;
    for (const QByteArray& rawLine : bytes.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            // The next header after the main group ends the reading, so a "Name" in an action
            // group further down cannot be taken for the application's name.
            if (sawEntry && inEntry)
                break;
            inEntry = line == "[Desktop Entry]";
            sawEntry = sawEntry || inEntry;
            continue;
        }
        const int eq = line.indexOf('=');
        // Skips lines of other groups, lines without "=" and lines with nothing before it.
        if (!inEntry || eq <= 0)
            continue;
        const QByteArray key = line.left(eq).trimmed();
        // The first of two equal keys counts.
        if (!values.contains(key))
            values.insert(key, line.mid(eq + 1).trimmed());
    }
    // Without the main group there is nothing to judge the entry by, so it counts by file name,
    // like an unreadable one.
    if (!sawEntry)
        return app;
    if (values.value("Hidden") == "true")
        return std::nullopt;
    // A missing Type is accepted; a different one, such as "Link", rules the entry out.
    if (values.contains("Type") && values.value("Type") != "Application")
        return std::nullopt;
    if (values.contains("Name"))
        app.bundleName = unescape(values.value("Name"));
    // The full locale goes before the bare language: for "de_DE", "Name[de_DE]" is tried and then
    // "Name[de]". With neither, displayName stays unset.
    for (const QString& tag : {locale, language}) {
        const QByteArray key = "Name[" + tag.toUtf8() + "]";
        if (!tag.isEmpty() && values.contains(key)) {
            app.displayName = unescape(values.value(key));
            break;
        }
    }
    if (!desktopId.isEmpty())
        app.bundleID = desktopId;
    return app;
}

QStringList InstalledApps::applicationFolders()
{
    QStringList roots{Paths::dataHome() + QStringLiteral("/applications")};
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    // Unset and empty are treated alike and give the default folders of the XDG base directory
    // specification.
    if (dirs.isEmpty())
        dirs = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString& dir : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (!QDir::isAbsolutePath(dir))
            continue;
        // Cleaning makes "/usr/share/" and "/usr/share" the same root, so the check below keeps it
        // once, at its first and more important place.
        const QString root = QDir::cleanPath(dir) + QStringLiteral("/applications");
        if (!roots.contains(root))
            roots.append(root);
    }
    return roots;
}

InstalledAppsCatalog InstalledApps::read()
{
    return read(applicationFolders());
}

InstalledAppsCatalog InstalledApps::read(const QStringList& roots)
{
    QList<InstalledApp> apps;
    QSet<QString> seenIds;
    const auto take = [&](const QString& path, const QString& id) {
        if (seenIds.contains(id))
            return;
        // The id is noted before the entry is read. A hidden entry in an earlier root therefore
        // also hides the entry of the same id in later roots, which is how a user masks a system
        // application.
        seenIds.insert(id);
        if (auto app = readEntry(path, id))
            apps.append(*app);
    };
    const QString suffix = QStringLiteral(".desktop");
    for (const QString& root : roots) {
        for (const QString& name : sortedNames(root)) {
            const QString path = root + QLatin1Char('/') + name;
            if (name.endsWith(suffix)) {
                take(path, name.chopped(suffix.size()));
                continue;
            }
            // isDir() follows links, so a linked subfolder is read as well. Other files and
            // dot-folders are passed over.
            if (name.startsWith(QLatin1Char('.')) || !QFileInfo(path).isDir())
                continue;
            // One level of subfolders; their entries' ids carry the folder name ("kde4-foo").
            for (const QString& inner : sortedNames(path)) {
                if (inner.endsWith(suffix))
                    take(path + QLatin1Char('/') + inner, name + QLatin1Char('-') + inner.chopped(suffix.size()));
            }
        }
    }
    return InstalledAppsCatalog(apps, QDateTime::currentDateTime());
}

InstalledAppsCatalog::InstalledAppsCatalog(QList<InstalledApp> apps, QDateTime readAt)
    : m_apps(std::move(apps)), m_readAt(std::move(readAt))
{
    // Keys are handed out in path order, whatever order the roots were read in, while m_apps keeps
    // the reading order. When two applications share a key, the one whose path sorts first gets
    // it.
    QList<InstalledApp> byPath = m_apps;
    std::stable_sort(byPath.begin(), byPath.end(),
                     [](const InstalledApp& a, const InstalledApp& b) { return InstalledApps::codePointLess(a.path, b.path); });
    for (const InstalledApp& app : std::as_const(byPath)) {
        QStringList candidates{app.name};
        if (app.bundleName)
            candidates.append(*app.bundleName);
        if (app.displayName)
            candidates.append(*app.displayName);
        if (app.bundleID) {
            // Reverse-domain ids need their last part as a separate candidate:
            // "org.example.viewer" as a whole gives "orgexampleviewer", which would not equal the
            // key "viewer" of an installer.
            const QStringList parts = app.bundleID->split(QLatin1Char('.'), Qt::SkipEmptyParts);
            if (!parts.isEmpty())
                candidates.append(parts.last());
        }
        for (const QString& candidate : std::as_const(candidates)) {
            const QString key = InstalledApps::normalise(candidate);
            // The value is the entry's file name, not its display name, whichever candidate gave
            // the key. Empty keys are left out, since every string contains the empty one.
            if (!key.isEmpty() && !m_exact.contains(key))
                m_exact.insert(key, app.name);
        }
    }
    for (auto it = m_exact.constBegin(); it != m_exact.constEnd(); ++it) {
        // Short keys turn up inside unrelated names by chance, so they serve for whole matches
        // alone.
        if (it.key().size() > 3)
            m_loose.append(LooseKey{it.key(), it.value()});
    }
    // QHash iterates in no fixed order. match() takes the first hit in this list, so without the
    // sort its answer could change from one run to the next.
    std::sort(m_loose.begin(), m_loose.end(),
              [](const LooseKey& a, const LooseKey& b) { return InstalledApps::codePointLess(a.key, b.key); });
}

std::optional<InstalledAppsCatalog::Match> InstalledAppsCatalog::match(const QString& installerName) const
{
    const QString key = InstalledApps::normalise(installerName);
    if (key.isEmpty())
        return std::nullopt;
    const auto found = m_exact.constFind(key);
    if (found != m_exact.constEnd())
        return Match{found.value(), Confidence::exact};
    if (key.size() <= 3)
        return std::nullopt;
    for (const LooseKey& entry : m_loose) {
        // Containment counts both ways: "viewerpro" finds "viewer", and "viewer" finds
        // "viewerpro". The first hit in sort order wins, not the longest.
        if (key.contains(entry.key) || entry.key.contains(key))
            return Match{entry.name, Confidence::guessed};
    }
    return std::nullopt;
}

InstalledAppsCache& InstalledAppsCache::shared()
{
    static InstalledAppsCache cache;
    return cache;
}

InstalledAppsCatalog InstalledAppsCache::current(const QDateTime& now)
{
    // Held during the reading too: a second caller waits and then gets the fresh catalogue instead
    // of walking the folders itself.
    std::lock_guard guard(lock);
    // The age is compared in milliseconds: at 599,999 the stored catalogue is reused, at 600,000
    // the folders are read again.
    if (stored && stored->readAt().isValid() && stored->readAt().msecsTo(now) < qint64(reuseSeconds * 1000.0))
        return *stored;
    stored = InstalledApps::read();
    return *stored;
}

} // namespace qm
