#include "GitSafety.h"

#include "Platform/StoredFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace qm::GitSafety {

namespace {

QString resolved(const QString& base, const QString& path)
{
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path : base + QLatin1Char('/') + path);
}

// Sections whose every key names a program or a place a program is found.
constexpr const char* deniedSections[] = {"filter", "pager", "alias", "credential", "gpg", "difftool", "mergetool",
                                          "guitool", "browser", "man", "web", "instaweb", "sendemail", "trace2"};
// Key names that are programs wherever they stand (`diff.external`, `filter.x.clean`, `remote.x.vcs`).
constexpr const char* deniedNames[] = {"clean", "smudge", "process", "external", "vcs", "tool", "partialclone"};
// Parts of key names that name a program, a command line, or a place programs are fetched from,
// known keys (`core.fsmonitor`, `core.sshCommand`, `core.hooksPath`, `diff.x.textconv`,
// `remote.x.uploadpack`) and keys of later git versions alike.
constexpr const char* deniedNameParts[] = {"command", "cmd",       "program",  "helper",      "textconv",
                                           "driver",  "hook",      "editor",   "pager",       "askpass",
                                           "exec",    "fsmonitor", "proxy",    "uploadpack",  "receivepack",
                                           "promisor"};

// The folders holding tracked paths ("" is the top), and the tracked attributes files, from
// `git ls-files -z --cached`.
struct Tracked {
    QSet<QByteArray> folders{QByteArray()};
    QSet<QByteArray> attributes;
};

Tracked tracked(const QByteArray& listing)
{
    Tracked result;
    static const QByteArray name(".gitattributes");
    for (const QByteArray& path : listing.split('\0')) {
        if (path.isEmpty())
            continue;
        if (path == name || path.endsWith('/' + name))
            result.attributes.insert(path);
        // A folder already known brought its own folders above with it.
        for (qsizetype slash = path.lastIndexOf('/'); slash > 0; slash = path.lastIndexOf('/', slash - 1)) {
            const QByteArray folder = path.left(slash);
            if (result.folders.contains(folder))
                break;
            result.folders.insert(folder);
        }
    }
    return result;
}

// Whether the attributes file at `path` (links refused, as git refuses them) is harmless.
std::optional<QString> attributesFileProblem(const QString& path, bool tracked)
{
    const StoredFile::Contents file = StoredFile::read(path, maxFileBytes, StoredFile::Links::Refuse);
    switch (file.status) {
    case StoredFile::Status::Missing:
        // git reads a tracked attributes file missing from the working tree from the index.
        if (tracked)
            return path + QStringLiteral(": only in the index");
        return std::nullopt;
    case StoredFile::Status::Opened:
        if (file.tooLarge)
            return path + QStringLiteral(": too large");
        if (assignsFilter(file.bytes))
            return path + QStringLiteral(": filter attribute");
        return std::nullopt;
    case StoredFile::Status::NotRegular:
    case StoredFile::Status::Unreadable:
        break;
    }
    return path + QStringLiteral(": unreadable");
}

} // namespace

Location locate(const QString& root)
{
    const QString dotGit = root + QStringLiteral("/.git");
    const QFileInfo info(dotGit);
    Location where;
    if (!info.exists())
        return {{}, QStringLiteral("no .git")};
    where.gitDir = dotGit;
    if (!info.isDir()) {
        const StoredFile::Contents file = StoredFile::read(dotGit, maxFileBytes, StoredFile::Links::Refuse);
        if (file.status != StoredFile::Status::Opened || file.tooLarge)
            return {{}, QStringLiteral("unreadable .git file")};
        // git reads the first line only, and takes a lone CR as part of it.
        const QString first = QString::fromUtf8(file.bytes.left(file.bytes.indexOf('\n')));
        if (!first.startsWith(QLatin1String("gitdir:")))
            return {{}, QStringLiteral("unreadable .git file")};
        const QString target = first.mid(7).trimmed();
        if (target.isEmpty())
            return {{}, QStringLiteral("empty gitdir")};
        where.gitDir = resolved(root, target);
    }
    // A folder without HEAD is no repository to git, which would walk on to a folder above.
    if (!QFileInfo::exists(where.gitDir + QStringLiteral("/HEAD")))
        return {{}, QStringLiteral("no repository in ") + where.gitDir};
    return where;
}

std::optional<QString> configProblem(const QByteArray& listing)
{
    for (const QByteArray& entry : listing.split('\0')) {
        if (entry.isEmpty())
            continue;
        const qsizetype newline = entry.indexOf('\n');
        const QByteArray key = newline < 0 ? entry : entry.left(newline);
        const QByteArray value = newline < 0 ? QByteArray() : entry.mid(newline + 1).trimmed();
        const qsizetype firstDot = key.indexOf('.');
        const qsizetype lastDot = key.lastIndexOf('.');
        const QString reason = QString::fromUtf8(key) + QLatin1Char(':');
        if (firstDot <= 0 || lastDot + 1 >= key.size())
            return reason + QStringLiteral(" malformed key");
        const QByteArray section = key.left(firstDot).toLower();
        const QByteArray name = key.mid(lastDot + 1).toLower();
        for (const char* denied : deniedSections)
            if (section == denied)
                return reason + QStringLiteral(" section names programs");
        for (const char* denied : deniedNames)
            if (name == denied)
                return reason + QStringLiteral(" names a program");
        for (const char* part : deniedNameParts)
            if (name.contains(part))
                return reason + QStringLiteral(" names a program");
        // "!..." is a shell command wherever git accepts one (aliases, submodule updates).
        if (value.startsWith('!'))
            return reason + QStringLiteral(" shell command");
    }
    return std::nullopt;
}

bool assignsFilter(const QByteArray& text)
{
    // `filter=name` and a bare `filter` set the attribute; `-filter` and `!filter` only clear it.
    static const QRegularExpression assigned(QStringLiteral(R"((?:^|\s)filter(?:=|\s|$))"));
    return assigned.match(QString::fromUtf8(text).toLower()).hasMatch();
}

std::optional<QString> problem(const QString& root, const QString& gitDir, const Runner& git)
{
    const std::optional<QByteArray> listing =
        git({QStringLiteral("--no-pager"), QStringLiteral("config"), QStringLiteral("--list"), QStringLiteral("-z"),
             QStringLiteral("--includes")});
    if (!listing)
        return QStringLiteral("configuration unreadable");
    if (std::optional<QString> key = configProblem(*listing))
        return QStringLiteral("config: ") + *key;

    QStringList folders{gitDir};
    const StoredFile::Contents common =
        StoredFile::read(gitDir + QStringLiteral("/commondir"), maxFileBytes, StoredFile::Links::Refuse);
    if (common.status == StoredFile::Status::Opened && !common.tooLarge) {
        const QString text = QString::fromUtf8(common.bytes).trimmed();
        if (!text.isEmpty())
            folders.append(resolved(gitDir, text));
    } else if (common.status != StoredFile::Status::Missing) {
        return QStringLiteral("unreadable commondir");
    }
    for (const QString& folder : std::as_const(folders))
        if (std::optional<QString> found = attributesFileProblem(folder + QStringLiteral("/info/attributes"), false))
            return found;

    // git consults the attributes files of the folders holding tracked paths. An index git cannot
    // read leaves only the top folder's to check: the status command cannot read it either.
    const std::optional<QByteArray> listed =
        git(leadingOptions() + QStringList{QStringLiteral("ls-files"), QStringLiteral("-z"), QStringLiteral("--cached")});
    const Tracked paths = tracked(listed.value_or(QByteArray()));
    for (const QByteArray& folder : paths.folders) {
        const QByteArray relative = folder.isEmpty() ? QByteArray(".gitattributes") : folder + "/.gitattributes";
        const QString path = root + QLatin1Char('/') + QFile::decodeName(relative);
        if (std::optional<QString> found = attributesFileProblem(path, paths.attributes.contains(relative)))
            return found;
    }
    return std::nullopt;
}

QProcessEnvironment environment(const QProcessEnvironment& from, const QString& root, const QString& gitDir)
{
    QProcessEnvironment env;
    for (const char* name : {"PATH", "HOME", "TMPDIR", "USER", "LOGNAME", "LANG"}) {
        const QString key = QString::fromLatin1(name);
        if (from.contains(key))
            env.insert(key, from.value(key));
    }
    if (!env.contains(QStringLiteral("PATH")))
        env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin:/usr/sbin:/sbin"));
    env.insert(QStringLiteral("GIT_CONFIG_GLOBAL"), QStringLiteral("/dev/null"));
    env.insert(QStringLiteral("GIT_CONFIG_SYSTEM"), QStringLiteral("/dev/null"));
    env.insert(QStringLiteral("GIT_CONFIG_NOSYSTEM"), QStringLiteral("1"));
    env.insert(QStringLiteral("GIT_ATTR_NOSYSTEM"), QStringLiteral("1"));
    env.insert(QStringLiteral("GIT_OPTIONAL_LOCKS"), QStringLiteral("0"));
    env.insert(QStringLiteral("GIT_TERMINAL_PROMPT"), QStringLiteral("0"));
    env.insert(QStringLiteral("GIT_NO_LAZY_FETCH"), QStringLiteral("1"));
    env.insert(QStringLiteral("GIT_PAGER"), QStringLiteral("cat"));
    env.insert(QStringLiteral("GIT_DIR"), gitDir);
    env.insert(QStringLiteral("GIT_WORK_TREE"), root);
    env.insert(QStringLiteral("GIT_CEILING_DIRECTORIES"), QFileInfo(root).path());
    return env;
}

QStringList leadingOptions()
{
    QStringList args{QStringLiteral("--no-pager"), QStringLiteral("--no-optional-locks")};
    for (const char* setting :
         {"core.fsmonitor=false", "core.useBuiltinFSMonitor=false", "core.untrackedCache=false",
          "core.hooksPath=/dev/null", "core.pager=cat", "core.editor=/usr/bin/true", "core.sshCommand=/usr/bin/false",
          "core.askPass=/usr/bin/false", "core.attributesFile=/dev/null", "diff.external=/usr/bin/false",
          "gpg.program=/usr/bin/false", "credential.helper=", "status.submoduleSummary=false",
          "diff.ignoreSubmodules=all", "submodule.recurse=false"})
        args << QStringLiteral("-c") << QString::fromLatin1(setting);
    return args;
}

} // namespace qm::GitSafety
