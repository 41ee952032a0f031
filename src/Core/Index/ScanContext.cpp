/*
 * Gathers the folder facts that decide how a scan treats a path, and keeps a process-wide memory
 * of which paths were found to be directories. make() reads the stored settings, finds the
 * Downloads folders through the given probe and lets the constructor derive the other folder
 * lists, then adds the wall clock and the mount points. current() probes with isDirectory(), which
 * records each answer; cached() reads those records, so it knows just what earlier probes found.
 */
#include "Core/Index/ScanContext.h"

#include "Core/Index/StorageScanner.h"
#include "Core/Settings/ScannerSettings.h"
#include "Platform/NativePath.h"
#include "Platform/Paths.h"
#include "Platform/Volumes.h"

#include <QDateTime>

#include <sys/stat.h>

#include <algorithm>
#include <mutex>

namespace qm {

ScanContext::ScanContext(const IndexScope::Configuration& config, const QStringList& exclusions,
                         const QList<IndexRoot>& roots, const QSet<QString>& protectedSet,
                         const std::optional<QStringList>& downloads, const LocalClock& localClock)
    : configuration(config), ownership(roots), protectedFolders(protectedSet), clock(localClock)
{
    // A given list is used as it is, even when empty; the disk is probed only when there is none.
    downloadsFolders = downloads ? *downloads
                                 : StorageScanner::downloadsFolders(roots, configuration.home, std::nullopt,
                                                                    &DiskProbe::isDirectory);
    for (const QString& e : exclusions)
        userExclusions.append(IndexScope::normalise(e));
    libraryFolders = IndexScope::libraryFolders(configuration.home);
    QStringList names(IndexScope::trashNames().begin(), IndexScope::trashNames().end());
    std::sort(names.begin(), names.end());
    // A name that starts with another one needs no marker of its own: given .Trash and
    // .Trash-1000, a path containing /.Trash-1000 also contains /.Trash, so only the shorter is
    // kept.
    for (const QString& n : names) {
        bool covered = false;
        for (const QString& other : names)
            covered = covered || (other != n && n.startsWith(other));
        if (!covered)
            trashMarkers.append(u'/' + n);
    }
    trashFolders.append(IndexScope::normalise(Paths::dataHome() + QStringLiteral("/Trash")));
    for (const IndexRoot& r : roots)
        for (const QString& lib : libraryFolders)
            if (IndexScope::covers(lib, r.path)) {
                libraryRoots.append(r.path);
                // Without the break, a root covered by two library folders would be listed twice.
                break;
            }
}

ScanContext ScanContext::make(const QList<IndexRoot>& roots, const Probe& probe, const WallClock& wall)
{
    IndexScope::Configuration configuration = IndexScope::Configuration::stored();
    const ScannerSettings::Values stored = ScannerSettings::snapshot();
    configuration.indexHidden = stored.indexHidden;
    const QStringList& exclusions = stored.userExclusions;
    const QStringList& protectedList = StorageScanner::protectedFolders();
    const QSet<QString> protectedSet(protectedList.begin(), protectedList.end());
    const QString bootDownloads = Paths::userFolder(Paths::UserFolder::Downloads);
    const QStringList downloads = StorageScanner::downloadsFolders(
        roots, configuration.home, bootDownloads.isEmpty() ? std::nullopt : std::optional<QString>(bootDownloads), probe);
    ScanContext context(configuration, exclusions, roots, protectedSet, downloads,
                        LocalClock::around(wall.now()));
    // The constructor sets neither the wall clock nor the mount points; until they are filled in,
    // isMountPoint() is false for every path.
    context.wall = wall;
    for (const Volumes::Mount& mount : Volumes::mounts())
        context.mountPoints.insert(IndexScope::normalise(mount.mountPoint));
    return context;
}

ScanContext ScanContext::current(const QList<IndexRoot>& roots, const WallClock& wall)
{
    return make(roots, &DiskProbe::isDirectory, wall);
}

ScanContext ScanContext::cached(const QList<IndexRoot>& roots, const WallClock& wall)
{
    // A folder that was never probed counts as absent here.
    return make(roots, [](const QString& path) { return DiskProbe::remembered(path).value_or(false); }, wall);
}

bool ScanContext::isMountPoint(const QString& path) const
{
    // This is an exact match against normalised paths, so the caller's path must be normalised
    // too.
    return !mountPoints.isEmpty() && mountPoints.contains(path);
}

bool ScanContext::isDownloads(QStringView path) const
{
    for (const QString& d : downloadsFolders)
        if (IndexScope::covers(d, path))
            return true;
    return false;
}

namespace {
struct ProbeAnswers {
    std::mutex mutex;
    QHash<QString, bool> answers;
};
ProbeAnswers& probeAnswers()
{
    static ProbeAnswers a;
    return a;
}
} // namespace

bool DiskProbe::isDirectory(const QString& path)
{
    struct stat st {};
    // The disk is asked before the lock is taken, so a slow volume does not hold up remembered().
    // A failed stat() gives false, which is stored like any other answer.
    const bool answer = ::stat(NativePath::encode(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
    auto& a = probeAnswers();
    std::lock_guard guard(a.mutex);
    a.answers.insert(path, answer);
    return answer;
}

std::optional<bool> DiskProbe::remembered(const QString& path)
{
    auto& a = probeAnswers();
    std::lock_guard guard(a.mutex);
    auto it = a.answers.constFind(path);
    if (it == a.answers.constEnd())
        return std::nullopt;
    return *it;
}

} // namespace qm
