/*
 * Turns a command line into a LaunchArguments value, then parks what it asks for in LaunchIntent
 * until the main window can act on it. Parsing has no side effects and takes the current and home
 * folders as parameters. apply() and open() only park requests, and the change signals tell
 * listeners that something is waiting. consume() then clears each request and carries it out
 * through the hooks of a LaunchTarget.
 */
#include "App/LaunchIntent.h"

#include "App/SharedInstance.h"
#include "Platform/NativePath.h"

#include <QDir>

#include <sys/stat.h>

#include <memory>

namespace qm {

namespace {
const QString kCollection = QStringLiteral("--collection");
const QString kPlaylist = QStringLiteral("--playlist");
const QString kStorage = QStringLiteral("--storage");
const QString kSettings = QStringLiteral("--settings");
const QString kPlay = QStringLiteral("--play");
const QString kMenubar = QStringLiteral("--menubar");

// Every option the program takes (the ones with a value included).
const QStringList& knownFlags()
{
    // Used only to decide whether an option is unknown; a flag missing here and not handled in
    // parse() would be reported as such.
    static const QStringList flags{kCollection, kPlaylist, kStorage, kSettings, kPlay, kMenubar,
                                   QStringLiteral("--help"), QStringLiteral("-h"), QStringLiteral("--version")};
    return flags;
}
} // namespace

// The steps depend on their order: a file: URL becomes a path first, then "~" is expanded, then a
// relative path is joined to `cwd`. With home /home/u, "~/a/../b" becomes /home/u/b. A form such
// as "~x/b" is not expanded and is taken as relative to `cwd`.
QString LaunchArguments::resolvePath(const QString& argument, const QString& cwd, const QString& home)
{
    QString path = argument;
    if (path.startsWith(QLatin1String("file:"))) {
        const QUrl url(path);
        if (url.isLocalFile())
            path = NativePath::localPath(url);
    }
    if (path == QLatin1String("~"))
        path = home;
    else if (path.startsWith(QLatin1String("~/")))
        path = home + path.mid(1);
    if (QDir::isRelativePath(path))
        path = QDir(cwd).filePath(path);
    return QDir::cleanPath(path);
}

LaunchArguments LaunchArguments::parse(const QStringList& arguments, const QString& cwd, const QString& home)
{
    LaunchArguments result;
    bool collectionSeen = false;
    bool playSeen = false;
    bool optionsEnded = false;
    qsizetype optionsEnd = arguments.size();
    // Starts at 0, but the i > 0 tests keep the program path from being taken as a file to open or
    // an unknown option.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments.at(i);
        const bool hasNext = i + 1 < arguments.size();
        if (i > 0 && optionsEnded) {
            if (!arg.isEmpty())
                result.openPaths.append(resolvePath(arg, cwd, home));
        } else if (i > 0 && arg == QLatin1String("--")) {
            optionsEnded = true;
            // Marks where the later search for flags must stop. In "quillmoor -- --storage" it is
            // 1, so "--storage" is a file to open and not an option.
            optionsEnd = i;
        } else if (arg == kCollection || arg == kPlaylist) {
            // Only the first of the two flags counts, with or without a value.
            if (!collectionSeen && hasNext)
                result.collection = arguments.at(i + 1);
            // Set even when no value follows. For "--collection A --playlist B" the name is A, and
            // B is skipped without becoming a path.
            collectionSeen = true;
            ++i;   // the value is never an open request
        } else if (arg == kPlay) {
            if (!playSeen && hasNext)
                result.play = resolvePath(arguments.at(i + 1), cwd, home);
            playSeen = true;
            ++i;
        } else if (arg == kStorage) {
            result.storage = true;
        } else if (arg == kSettings) {
            result.settings = true;
        } else if (arg == kMenubar) {
            result.menubar = true;
        } else if (i > 0 && !arg.startsWith(QLatin1Char('-')) && !arg.isEmpty()) {
            result.openPaths.append(resolvePath(arg, cwd, home));
        } else if (i > 0 && arg.size() > 1 && result.unknownOption.isEmpty()
                   && !knownFlags().contains(arg)) {
            // Keeps the first unknown option only. A lone "-" is neither a path nor an unknown
            // option and is ignored.
            result.unknownOption = arg;
        }
    }
    // A flag's value is taken verbatim even when it looks like a flag, and the flag-only entries
    // still act wherever they occur: "--collection --storage" names a collection and opens storage.
    const QStringList options = arguments.mid(0, optionsEnd);
    // Catches a flag that the loop skipped as the value of another one.
    if (!result.storage && options.contains(kStorage))
        result.storage = true;
    if (!result.settings && options.contains(kSettings))
        result.settings = true;
    if (!result.menubar && options.contains(kMenubar))
        result.menubar = true;
    // Drops the program path. Values are searched too, so "--play --help" asks for help as well as
    // naming a file.
    const QStringList given = options.mid(1);
    result.help = given.contains(QStringLiteral("--help")) || given.contains(QStringLiteral("-h"));
    result.version = given.contains(QStringLiteral("--version"));
    return result;
}

QString LaunchArguments::usage()
{
    return QStringLiteral(
        "Usage: quillmoor [OPTION...] [FOLDER or FILE...]\n"
        "A file manager and storage analyser.\n"
        "\n"
        "Opens the first folder or file given (a file is shown in its folder). When Quillmoor is\n"
        "already running, the request goes to the running copy.\n"
        "\n"
        "  --storage            open on the storage dashboard\n"
        "  --settings           open the settings window\n"
        "  --menubar            open the tray panel\n"
        "  --collection NAME    show the collection called NAME (also --playlist NAME)\n"
        "  --play FILE          show FILE and play it when it is audio or video\n"
        "  -h, --help           print this help and exit\n"
        "      --version        print the version and exit\n");
}

LaunchIntent& LaunchIntent::shared() { return SharedInstance<LaunchIntent>::get(); }

void LaunchIntent::resetShared() { SharedInstance<LaunchIntent>::reset(); }

void LaunchIntent::setPending(const QUrl& url)
{
    // Parking the same address again emits nothing. The new value is stored before the signal, so
    // a listener reads the new state.
    if (m_pending == url)
        return;
    m_pending = url;
    Q_EMIT pendingChanged();
}

void LaunchIntent::setOpensStorage(bool on)
{
    if (m_opensStorage == on)
        return;
    m_opensStorage = on;
    Q_EMIT opensStorageChanged();
}

void LaunchIntent::setOpensCollection(const std::optional<QString>& name)
{
    // An empty name differs from no name here: the first is still a request, though
    // opensCollectionText() gives empty text for both.
    if (m_opensCollection == name)
        return;
    m_opensCollection = name;
    Q_EMIT opensCollectionChanged();
}

void LaunchIntent::apply(const LaunchArguments& arguments)
{
    if (arguments.collection)
        setOpensCollection(arguments.collection);
    if (arguments.storage)
        setOpensStorage(true);
    // There is one pending address, so a play request wins over plain paths, and only the first of
    // those is used. Nothing is cleared when the arguments ask for nothing.
    if (arguments.play)
        setPending(NativePath::fileUrl(*arguments.play));
    else if (!arguments.openPaths.isEmpty())
        setPending(NativePath::fileUrl(arguments.openPaths.first()));
}

void LaunchIntent::open(const QList<QUrl>& urls)
{
    if (!urls.isEmpty())
        setPending(urls.first());
}

void LaunchIntent::consume(const LaunchTarget& target)
{
    if (m_opensStorage) {
        // Each request is cleared before its hook runs, so a hook that leads back into consume()
        // does not repeat it, and one it parks itself is not wiped afterwards.
        setOpensStorage(false);
        if (target.showStorage)
            target.showStorage();
    }
    if (m_opensCollection) {
        const QString name = *m_opensCollection;
        setOpensCollection(std::nullopt);
        if (target.collections && target.showCollection) {
            // Names may repeat; the first match in stored order wins. Without a match the request
            // is dropped.
            for (const auto& [id, collectionName] : target.collections()) {
                if (collectionName == name) {
                    target.showCollection(id);
                    break;
                }
            }
        }
    }
    if (!m_pending.isEmpty()) {
        const QUrl url = m_pending;
        setPending(QUrl());
        // An address that is not a local file is dropped, having already been cleared.
        if (!url.isLocalFile())
            return;
        // By the name's bytes: a name that is not UTF-8 is reached too.
        const QString path = NativePath::localPath(url);
        struct stat info {};
        // stat() follows links, so a link to a folder is opened as a folder and a broken link
        // counts as missing.
        if (::stat(NativePath::encode(path).constData(), &info) != 0) {
            // Said where the path would have been shown, rather than nothing happening at all.
            if (target.showMissing)
                target.showMissing(path);
            return;
        }
        if (S_ISDIR(info.st_mode)) {
            if (target.navigate)
                target.navigate(path);
            return;
        }
        // A file that could not be revealed is not played either.
        if (!target.revealInApp || !target.revealInApp(path))
            return;
        if (target.isPlayable && target.isPlayable(path) && target.play)
            target.play(path);
    }
}

} // namespace qm

#include "moc_LaunchIntent.cpp"
