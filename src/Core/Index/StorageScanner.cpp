/*
 * Turns a list of index roots into one StorageSnapshot, and holds the rules that tell which
 * folders are roots, left out, or measured as one block. A scan takes the roots in turn: a
 * readable one is walked or measured whole, and its records move into a single table keyed by
 * path. Records of an earlier snapshot fill in for roots that are not walked now or cannot be
 * reached. Only once the table is complete are the totals rebuilt from it and the snapshot handed
 * to the callback. The rules work on paths and names, with marker tables built on first use.
 */
#include "Core/Index/StorageScanner.h"

#include <cerrno>

#include "Core/Index/FileListStore.h"
#include "Core/Index/FolderReading.h"
#include "Core/Settings/ScannerSettings.h"
#include "Platform/NativePath.h"
#include "Platform/Paths.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>
#include <cmath>

namespace qm {

using namespace folders;

// How long each root's walk took (debug level: benchmarks turn it on to time a start's walk).
Q_LOGGING_CATEGORY(lcWalk, "quillmoor.index.walk", QtInfoMsg)


size_t qHash(const CollapsedRoot& root, size_t seed) { return qHashMulti(seed, root.path, int(root.kind)); }

// ---- Settings mirror: the values live with the settings (ScannerSettings); the scanner only reads them.

double StorageScanner::storedBreath() { return ScannerSettings::breath(); }
void StorageScanner::setStoredBreath(double seconds) { ScannerSettings::setBreath(seconds); }
qint64 StorageScanner::storedDuplicateCandidateSize() { return ScannerSettings::duplicateCandidateSize(); }
void StorageScanner::setStoredDuplicateCandidateSize(qint64 bytes) { ScannerSettings::setDuplicateCandidateSize(bytes); }

// ---- Tables

const QSet<QString>& StorageScanner::projectMarkers()
{
    static const QSet<QString> s =
        makeSet({"package.json", "package.swift", "cargo.toml", "pyproject.toml", "requirements.txt", "go.mod",
                 "gemfile", "composer.json", "pubspec.yaml", "makefile", "dockerfile", "tsconfig.json"});
    return s;
}

const QSet<QString>& StorageScanner::buildMarkers()
{
    static const QSet<QString> s = makeSet({"package.swift", "package.json", "build.gradle", "build.gradle.kts",
                                            "settings.gradle", "cmakelists.txt", "makefile", "pubspec.yaml"});
    return s;
}

const QSet<QString>& StorageScanner::cargoMarkers()
{
    static const QSet<QString> s = makeSet({"cargo.toml", "pom.xml"});
    return s;
}

const QStringList& StorageScanner::protectedFolders()
{
    static const QStringList folders = [] {
        QStringList list;
        for (auto kind : {Paths::UserFolder::Desktop, Paths::UserFolder::Documents, Paths::UserFolder::Downloads}) {
            const QString p = Paths::userFolder(kind);
            // Normalised here because shouldSkip and scan look paths up in such a list by exact
            // text. A folder the platform cannot name comes back empty and is left out.
            if (!p.isEmpty())
                list.append(IndexScope::normalise(p));
        }
        return list;
    }();
    return folders;
}

// The home folder comes first, then the folders that get a walk of their own although most lie
// inside it; shouldSkip keeps the home walk out of the protected ones.
QList<IndexRoot> StorageScanner::bootRoots(const VolumeIdentity& volume, const QString& home)
{
    QList<IndexRoot> roots;
    const QString h = IndexScope::normalise(home);
    roots.append(IndexRoot{h, volume, false});
    // A desktop setup may point one of these folders at the home folder itself; adding it would
    // put the same path in the list twice.
    for (const QString& p : protectedFolders())
        if (IndexScope::normalise(p) != h)
            roots.append(IndexRoot{IndexScope::normalise(p), volume, false});
    const QString derived = IndexScope::normalise(home + QStringLiteral("/Library/Developer/Xcode/DerivedData"));
    if (QFileInfo(derived).isDir())
        roots.append(IndexRoot{derived, volume, false});
    // The caches root is the one marked true here, so scan measures it as a single block and
    // records one entry for the whole tree.
    const QString caches = IndexScope::simulatorCaches(h);
    if (QFileInfo(caches).isDir())
        roots.append(IndexRoot{caches, volume, true});
    return roots;
}

// A single matching rule leaves the path out. `root` matters to the home rule alone, so passing
// none switches just that rule off.
bool StorageScanner::shouldSkip(const QString& path, const std::optional<QString>& root, const ScanContext& context)
{
    // A path inside a library folder is kept only when some library root covers it. The first
    // library folder that matches settles this, and the path must still pass the rules below.
    for (const QString& lib : context.libraryFolders)
        if (atOrBelow(path, lib)) {
            bool inRoot = false;
            for (const QString& r : context.libraryRoots)
                inRoot = inRoot || IndexScope::covers(r, path);
            if (!inRoot)
                return true;
            break;
        }
    // Applies only while the home root is walked: the protected folders are roots themselves, and
    // their files would otherwise be met twice.
    if (root && *root == context.configuration.home && context.protectedFolders.contains(path))
        return true;
    // Markers match anywhere in the path, whereas the trash folders below match by position in the
    // tree.
    for (const QString& marker : context.trashMarkers)
        if (path.contains(marker))
            return true;
    for (const QString& t : context.trashFolders)
        if (atOrBelow(path, t))
            return true;
    // Both tests are needed, one for the folder and one for what lies under it. The slashes keep
    // lookalikes in: "/a/.git" and "/a/.git/objects" are skipped, "/a/.github" is not.
    if (path.endsWith(QLatin1StringView("/.git")) || path.contains(QLatin1StringView("/.git/")))
        return true;
    if (IndexScope::isVolumeMetadata(path))
        return true;
    // The file system's own recovery folder is volume metadata too.
    if (path.endsWith(QLatin1StringView("/lost+found")) || path.contains(QLatin1StringView("/lost+found/")))
        return true;
    for (const QString& e : context.userExclusions)
        if (IndexScope::covers(e, path))
            return true;
    return false;
}

// Gives at most one folder per volume, decided by the first root met on it, however many roots
// share that volume.
QStringList StorageScanner::downloadsFolders(const QList<IndexRoot>& roots, const QString& home,
                                             const std::optional<QString>& bootDownloads,
                                             const ScanContext::Probe& probe)
{
    QStringList out;
    QSet<QString> volumes;
    for (const IndexRoot& r : roots) {
        if (volumes.contains(r.volume.id))
            continue;
        volumes.insert(r.volume.id);
        if (r.volume.isBoot) {
            // The boot volume's folder is listed without asking the probe, so it may name a folder
            // that does not exist.
            out.append(IndexScope::normalise(bootDownloads ? *bootDownloads : home + QStringLiteral("/Downloads")));
        } else {
            const QString d = IndexScope::normalise(r.volume.mountPoint + QStringLiteral("/Downloads"));
            // Without a probe, no folder of another volume is listed.
            if (probe && probe(d))
                out.append(d);
        }
    }
    return out;
}


bool StorageScanner::isPackageName(QStringView name)
{
    const QString e = IndexScope::lowerExtension(name);
    return !e.isEmpty() && IndexScope::bundleExtensions().contains(e);
}

bool StorageScanner::hasProjectMarker(const QStringList& names, const QString& child)
{
    // Which markers count depends on the folder's name: "target" needs a Cargo.toml or pom.xml
    // beside it, so a package.json alone does not make it a build folder. Any other name takes the
    // build markers or an Xcode project, so "App.xcodeproj" is enough for "build".
    const bool target = child == u"target";
    const QSet<QString>& markers = target ? cargoMarkers() : buildMarkers();
    for (const QString& n : names) {
        const QString lower = n.toLower();
        if (markers.contains(lower))
            return true;
        if (!target && (lower.endsWith(QLatin1StringView(".xcodeproj")) || lower.endsWith(QLatin1StringView(".xcworkspace"))))
            return true;
    }
    return false;
}

namespace {

// The names in a folder, reached by its exact bytes (its name need not be UTF-8); empty when it
// cannot be listed.
QStringList namesIn(const QString& folder)
{
    QStringList names;
    const int fd = openPath(folder, true);
    if (fd < 0)
        return names;
    Listing listing;
    readListing(fd, listing);
    ::close(fd);
    for (const auto& item : listing.items)
        names.append(owned(item.name));
    return names;
}

} // namespace

bool StorageScanner::hasProjectMarker(const QString& folder, const QString& child)
{
    return hasProjectMarker(namesIn(folder), child);
}

namespace {
// The tests run from cheapest to dearest. `names` is a callable so that the parent folder is
// listed only when the name is a conditional one and its neighbours must decide.
template <typename Names>
bool buildRootWith(const QString& name, const QString& parent, Names&& names)
{
    // The derived data folder is not a build root itself; each folder directly inside it is, by
    // the parent test below. This test comes first so that the later ones cannot claim the
    // container.
    if (IndexScope::derivedDataNames().contains(name))
        return false;
    const qsizetype slash = parent.lastIndexOf(u'/');
    // With no slash lastIndexOf gives -1, and mid(0) takes the whole text as the name.
    const QStringView parentName = QStringView(parent).mid(slash + 1);
    // The raw string borrows the characters of `parent` for this lookup only, which spares a copy
    // for every folder tested.
    if (IndexScope::derivedDataNames().contains(QString::fromRawData(parentName.data(), parentName.size())))
        return true;
    if (IndexScope::buildFolderNames().contains(name))
        return true;
    // Only a name of a conditional name's length lowers to it (lowering never shortens a name).
    static const QSet<qsizetype> lengths = [] {
        QSet<qsizetype> l;
        for (const QString& n : IndexScope::conditionalBuildFolderNames())
            l.insert(n.size());
        return l;
    }();
    if (!lengths.contains(name.size()))
        return false;
    // The lower-cased name is also what hasProjectMarker receives, so "Target" gets the same
    // markers as "target".
    const QString lower = name.toLower();
    if (IndexScope::conditionalBuildFolderNames().contains(lower))
        return StorageScanner::hasProjectMarker(names(), lower);
    return false;
}
} // namespace

bool StorageScanner::isBuildRoot(const QString& name, const QString& parent)
{
    return buildRootWith(name, parent, [&] { return namesIn(parent); });
}

// For callers that already hold the parent's listing: the answer comes without opening the folder
// again.
bool StorageScanner::isBuildRoot(const QString& name, const QString& parent, const QStringList& parentNames)
{
    return buildRootWith(name, parent, [&] { return parentNames; });
}

DirectoryAggregate StorageScanner::collapsedAggregate(const QString& path, const ScanContext& context, Instant now,
                                                      qint64 todayIndex, Pace* pace)
{
    KnownExtensions::here().forgetIfMany();
    const int fd = openPath(path, false);
    // A failed open is passed on as a negative descriptor, so the caller gets a record either way.
    // The descriptor stays owned here and is closed after the measuring.
    DirectoryAggregate record = collapsedAt(fd, path, context, now, todayIndex, pace);
    if (fd >= 0)
        ::close(fd);
    return record;
}

// ---- The scan

Instant StorageScanner::nowReference()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - referenceOffsetUnix;
}

qint64 StorageScanner::todayIndex(Instant now, const LocalClock& clock)
{
    // The local offset is added before dividing, so days change at local midnight: 86399 with an
    // offset of 3600 gives 89999 / 86400, day 1. Flooring keeps instants before the reference date
    // right, since -1 falls in day -1 where plain truncation would give 0.
    return qint64(std::floor((now + clock.offset(now)) / 86400.0));
}

int StorageScanner::activeWalks() { return g_activeWalks.load(); }

bool StorageScanner::scan(const QList<IndexRoot>& roots, const std::optional<QList<IndexRoot>>& among,
                          const StorageSnapshot* keeping, bool partial, const std::optional<ScanContext>& given,
                          const Emit& emit, CancelToken stop)
{
    ActiveWalk active;
    // `roots` are the ones to walk now, `among` the whole set that ownership is judged by. Without
    // `among` the two are the same.
    const QList<IndexRoot> all = among ? *among : roots;
    const ScanContext context = given ? *given : ScanContext::current(all);
    // One pace serves all roots, so its count of discovered entries runs on from root to root.
    Pace pace(emit, stop, context.fullSpeed ? Pace::Rests::never : Pace::Rests::asSet);
    // Read once, so that every record of the scan is dated by the same instant and day even if
    // midnight passes meanwhile.
    const Instant now = context.wall.reference();
    const qint64 today = todayIndex(now, context.clock);
    StorageSnapshot snapshot;
    const RootOwnership ownership(all);

    QSet<QString> walked;
    for (const IndexRoot& r : roots)
        walked.insert(r.path);
    if (keeping) {
        // Carries over the records of roots not walked this time. With `roots` {/a} and `among`
        // {/a, /b}, the record of /b/x is kept and that of /a/x waits for the walk; a record that
        // no root owns is dropped.
        for (auto it = keeping->directories.constBegin(); it != keeping->directories.constEnd(); ++it) {
            const IndexRoot* owner = ownership.owner(it.key());
            if (owner && !walked.contains(owner->path))
                snapshot.directories.insert(it.key(), it.value());
        }
        if (partial) {
            snapshot.inaccessible = keeping->inaccessible;
            snapshot.downloadsFolders = keeping->downloadsFolders;
        }
    }

    for (const IndexRoot& root : roots) {
        if (pace.stopped())
            return false;
        const QByteArray encoded = NativePath::encode(root.path);
        // Nothing may come between this call and the next statement, which reads the errno it
        // leaves on failure.
        const bool readable = ::access(encoded.constData(), R_OK) == 0;
        // A folder that is not there (no Desktop, say) is not one we were refused.
        const bool missing = !readable && (errno == ENOENT || errno == ENOTDIR);
        const bool isProtected = context.protectedFolders.contains(root.path);
        if (readable) {
            WalkResult walkResult;
            if (root.collapsed) {
                DirectoryAggregate block = collapsedAggregate(root.path, context, now, today, &pace);
                // The count must be read before the block is moved into the table on the next
                // line.
                walkResult.seen = block.totalFiles();
                walkResult.directories.insert(root.path, std::move(block));
            } else {
                QElapsedTimer timer;
                timer.start();
                walkResult = walk(root, context, now, today, pace);
                qCDebug(lcWalk, "%s %s in %.3f s: %lld entries, %lld folders", pace.stopped() ? "stopped walking" : "walked",
                        qUtf8Printable(root.path), double(timer.nsecsElapsed()) / 1e9, walkResult.seen,
                        qlonglong(walkResult.directories.size()));
            }
            // The walk alone holds its records: their lists leave the heap before the totals share any.
            if (!context.listFolder.isEmpty())
                FileListStore::map(walkResult.directories, context.listFolder);
            // The first table is taken over whole, which saves re-inserting every record in the
            // common case of nothing carried over.
            if (snapshot.directories.isEmpty()) {
                snapshot.directories = std::move(walkResult.directories);
            } else {
                snapshot.directories.reserve(snapshot.directories.size() + walkResult.directories.size());
                // On a path already present, emplace replaces the value, so the later root's
                // record wins.
                for (auto it = walkResult.directories.begin(); it != walkResult.directories.end(); ++it)
                    snapshot.directories.emplace(it.key(), std::move(it.value()));
            }
            // An empty folder and a refused one both show no entries, and access() can succeed
            // where opening is denied. Opening the folder once more tells them apart.
            if (walkResult.seen == 0 && isProtected) {
                const int fd = openPath(root.path, true);
                if (fd < 0 && errno != ENOENT && errno != ENOTDIR)
                    snapshot.inaccessible.append(root.path);
                else
                    ::close(fd);
            }
        } else if (isProtected && !missing) {
            // A refused protected folder is reported, and its earlier records are not carried
            // over.
            snapshot.inaccessible.append(root.path);
        } else if (keeping) {
            // Any other unreachable root, such as an unplugged volume, keeps its earlier records.
            // The first carry-over left them out because the root is among those to walk.
            for (auto it = keeping->directories.constBegin(); it != keeping->directories.constEnd(); ++it) {
                const IndexRoot* owner = ownership.owner(it.key());
                if (owner && owner->path == root.path)
                    snapshot.directories.insert(it.key(), it.value());
            }
        }
    }
    // Catches a stop during the last root, so that a half-walked table never becomes a snapshot.
    if (pace.stopped())
        return false;

    // Must be set before rebuildTotals, which works out from these roots who owns each record.
    snapshot.roots = all;
    for (const QString& d : context.downloadsFolders)
        if (!snapshot.downloadsFolders.contains(d))
            snapshot.downloadsFolders.append(d);
    snapshot.rebuildTotals();
    // Read anew after the walking, so it can be later than the instant the records are dated by.
    snapshot.scannedAt = context.wall.reference();
    if (partial && keeping) {
        // A partial scan does not count as a full one, so completeness, version, time of the last
        // full scan and zone stay those of the earlier snapshot.
        snapshot.complete = keeping->complete;
        snapshot.version = keeping->version;
        snapshot.fullyScannedAt = keeping->fullyScannedAt;
        snapshot.zoneIdentifier = keeping->zoneIdentifier;
        // Carried and fresh records may have been gathered under different floors, so the higher
        // one stands for the mix: 1,000,000 kept and 500,000 set gives 1,000,000.
        snapshot.candidateFloor = std::max(keeping->candidateFloor, storedDuplicateCandidateSize());
    } else {
        // Also taken by a partial scan that has no earlier snapshot to build on.
        snapshot.complete = true;
        snapshot.version = StorageSnapshot::currentVersion;
        snapshot.fullyScannedAt = snapshot.scannedAt;
        snapshot.zoneIdentifier = context.clock.zoneIdentifier();
        snapshot.candidateFloor = storedDuplicateCandidateSize();
    }
    // The snapshot is moved into the event, so nothing may read it afterwards. Without a callback
    // the scan still returns true, but its result is discarded.
    if (emit)
        emit(ScanEvent{ScanEvent::Kind::finished, pace.discovered(), {}, std::move(snapshot)});
    return true;
}

} // namespace qm
