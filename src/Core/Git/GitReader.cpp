#include "GitReader.h"

#include "GitSafety.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStringDecoder>

#include <csignal>
#include <unistd.h>

namespace qm::GitReader {

namespace {

bool inside(const QString& path, const QStringList& roots)
{
    for (const QString& root : roots) {
        if (root.isEmpty() || root == QLatin1String("/"))
            continue;
        if (path == root || path.startsWith(root + QLatin1Char('/')))
            return true;
    }
    return false;
}

void killGroup(QProcess& process)
{
    const qint64 pid = process.processId();
    if (pid > 0)
        ::kill(-pid_t(pid), SIGKILL);
    process.kill();
    process.waitForFinished(2000);
}

} // namespace

QStringList executableCandidates()
{
    return {QStringLiteral("/usr/bin/git"), QStringLiteral("/usr/local/bin/git")};
}

std::optional<QString> findExecutable(const QStringList& candidates)
{
    for (const QString& path : candidates) {
        const QFileInfo info(path);
        if (info.isFile() && info.isExecutable())
            return path;
    }
    return std::nullopt;
}

QStringList allowedRoots()
{
    QStringList roots{QDir(QDir::homePath()).canonicalPath()};
    const QString user = qEnvironmentVariable("USER");
    if (!user.isEmpty())
        roots << QStringLiteral("/media/") + user << QStringLiteral("/run/media/") + user;
    roots << QStringLiteral("/mnt");
    return roots;
}

std::optional<QString> repositoryRoot(const QString& folder, const QStringList& roots)
{
    QString current = QFileInfo(folder).canonicalFilePath();
    if (current.isEmpty())
        return std::nullopt;
    QStringList canonicalRoots;
    for (const QString& root : roots)
        canonicalRoots << (QFileInfo(root).canonicalFilePath().isEmpty() ? root : QFileInfo(root).canonicalFilePath());
    while (current.size() > 1) {
        if (!inside(current, canonicalRoots))
            return std::nullopt;
        if (QFileInfo::exists(current + QStringLiteral("/.git")))
            return current;
        const QString parent = QFileInfo(current).path();
        if (parent == current)
            return std::nullopt;
        current = parent;
    }
    return std::nullopt;
}

QHash<QString, GitState> parse(const QByteArray& porcelain, const QString& repository)
{
    QHash<QString, GitState> states;
    const QList<QByteArray> pieces = porcelain.split('\0');
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QByteArray& piece = pieces.at(i);
        if (piece.size() <= 3)
            continue;
        const char x = piece.at(0);
        const char y = piece.at(1);
        QString relative = QString::fromUtf8(piece.mid(3));
        if (x == 'R' || x == 'C' || y == 'R' || y == 'C')
            ++i; // the path the entry had before
        const auto either = [&](char c) { return x == c || y == c; };
        GitState state = GitState::modified;
        if (x == '?' && y == '?')
            state = GitState::untracked;
        else if ((x == 'A' && y == 'A') || (x == 'D' && y == 'D') || either('U'))
            state = GitState::conflicted;
        else if (either('R'))
            state = GitState::renamed;
        else if (either('D'))
            state = GitState::deleted;
        else if (x == 'A' || either('C'))
            state = GitState::added;
        while (relative.endsWith(QLatin1Char('/')))
            relative.chop(1);
        if (relative.isEmpty())
            continue;
        const QString key = QDir::cleanPath(repository + QLatin1Char('/') + relative);
        if (!key.startsWith(repository + QLatin1Char('/')))
            continue; // a path that climbs out of the working copy is not ours to mark
        states.insert(key, state);
        for (QString parent = QFileInfo(key).path(); parent.startsWith(repository + QLatin1Char('/'));
             parent = QFileInfo(parent).path()) {
            if (!states.contains(parent))
                states.insert(parent, GitState::modified);
        }
    }
    return states;
}

int reportedCount(const QHash<QString, GitState>& states)
{
    QSet<QString> above;
    for (auto it = states.cbegin(); it != states.cend(); ++it) {
        for (QString parent = QFileInfo(it.key()).path(); parent.size() > 1; parent = QFileInfo(parent).path()) {
            if (above.contains(parent))
                break;
            above.insert(parent);
        }
    }
    int count = 0;
    for (auto it = states.cbegin(); it != states.cend(); ++it)
        if (!(it.value() == GitState::modified && above.contains(it.key())))
            ++count;
    return count;
}

std::optional<QByteArray> run(const QString& executable, const QStringList& arguments, const QProcessEnvironment& env,
                              const CancelToken& cancel, QDeadlineTimer deadline, Output output)
{
    if (isCancelled(cancel))
        return std::nullopt;
    QProcess process;
    process.setProgram(executable);
    process.setArguments(arguments);
    process.setProcessEnvironment(env);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // Its own process group, so that whatever git starts goes with it.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(5000))
        return std::nullopt;
    // A command started after the deadline still gets a moment.
    QDeadlineTimer limit = deadline.remainingTime() < 200 ? QDeadlineTimer(200) : deadline;
    while (!process.waitForFinished(50)) {
        if (process.state() == QProcess::NotRunning)
            break;
        if (isCancelled(cancel) || limit.hasExpired()) {
            killGroup(process);
            return std::nullopt;
        }
    }
    if (isCancelled(cancel) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    const QByteArray bytes = process.readAllStandardOutput();
    if (output == Output::text) {
        QStringDecoder decoder(QStringDecoder::Utf8);
        [[maybe_unused]] const QString text = decoder(bytes);
        if (decoder.hasError())
            return std::nullopt;
    }
    return bytes;
}

std::optional<GitSnapshot> load(const QString& folder, const QString& executable, GitSnapshotCache& cache,
                                const CancelToken& cancel, const QStringList& roots)
{
    const QDeadlineTimer deadline(deadlineMs);
    if (isCancelled(cancel))
        return std::nullopt;
    const std::optional<QString> root = repositoryRoot(folder, roots);
    if (!root)
        return std::nullopt;
    if (const auto cached = cache.lookup(*root))
        return *cached;
    std::optional<GitSnapshot> result;
    const GitSafety::Location where = GitSafety::locate(*root);
    // Every command, the checks' too, runs pinned to the git folder judged here.
    const QProcessEnvironment env = GitSafety::environment(QProcessEnvironment::systemEnvironment(), *root, where.gitDir);
    const GitSafety::Runner git = [&](const QStringList& arguments) {
        return run(executable, QStringList{QStringLiteral("-C"), *root} + arguments, env, cancel, deadline,
                   Output::bytes);
    };
    if (!where.problem && !GitSafety::problem(*root, where.gitDir, git)) {
        const QStringList lead = GitSafety::leadingOptions();
        GitSnapshot snapshot;
        snapshot.root = *root;
        if (const auto head = run(executable,
                                  lead + QStringList{QStringLiteral("-C"), *root, QStringLiteral("rev-parse"),
                                                     QStringLiteral("--abbrev-ref"), QStringLiteral("HEAD")},
                                  env, cancel, deadline)) {
            const QString branch = QString::fromUtf8(*head).trimmed();
            if (!branch.isEmpty())
                snapshot.branch = branch;
        }
        if (isCancelled(cancel))
            return std::nullopt;
        const auto status = run(executable,
                                lead + QStringList{QStringLiteral("-C"), *root, QStringLiteral("status"),
                                                   QStringLiteral("--porcelain"), QStringLiteral("-z"),
                                                   QStringLiteral("--ignore-submodules=all")},
                                env, cancel, deadline);
        if (isCancelled(cancel))
            return std::nullopt;
        if (status)
            snapshot.states = parse(*status, *root);
        else
            snapshot.statusKnown = false;
        result = std::move(snapshot);
    }
    if (isCancelled(cancel))
        return std::nullopt;
    cache.store(result, *root);
    return result;
}

} // namespace qm::GitReader
