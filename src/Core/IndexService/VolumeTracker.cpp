/*
 * Keeps the volume state that a StorageIndex works with: roots, known volumes, the selected one,
 * capacity readings and marks for scans still needed. Capacity reads and mount listings run on the
 * index's pool and come back through its mailbox, where the results are merged, recorded in the
 * history and announced through the index's signals. A new mount list replaces roots and volumes
 * first, then settles the selection, and only then forgets moved folders and asks for scans. The
 * scan marks link these steps, since forgetting folders decides which roots are offered for
 * scanning next.
 */
#include "Core/IndexService/VolumeTracker.h"

#include "Core/Dashboard/DashboardScope.h"
#include "Core/Dashboard/IndexReadiness.h"
#include "Core/IndexService/StorageIndex.h"
#include "Core/Time/DayIndex.h"
#include "Platform/Mailbox.h"

#include <QDateTime>

namespace qm {

namespace {

// Smaller changes in free space are treated as noise by settledEqual.
constexpr qint64 settledStep = 100000000;

bool isMountedVolume(const VolumeIdentity& v) { return v.isBoot || v.isMounted; }

} // namespace

// Reads the environment through the index, so the index must have its environment ready before it
// creates the tracker. Until stored roots are adopted or a mount list arrives, the boot volume is
// the sole known volume and the selected one.
VolumeTracker::VolumeTracker(StorageIndex& index, QString home, std::optional<QList<IndexRoot>> configuredRoots)
    : m_index(index), m_home(std::move(home)), m_configuredRoots(std::move(configuredRoots))
{
    VolumeIdentity boot;
    if (env().bootVolume) {
        boot = env().bootVolume();
    } else {
        boot.id = QStringLiteral("/");
        boot.name = QStringLiteral("File System");
        boot.mountPoint = QStringLiteral("/");
    }
    // Both flags are forced, whatever the environment supplied, because bootVolume finds the entry
    // by isBoot.
    boot.isBoot = true;
    boot.isMounted = true;
    // Configured roots replace the default boot roots entirely; applyMounted makes the same choice
    // each time it rebuilds the list.
    m_roots = m_configuredRoots ? *m_configuredRoots : StorageScanner::bootRoots(boot, m_home);
    m_volumes = {boot};
    m_selected = boot;
    m_bootInfo.name = boot.name;
}

const IndexEnvironment& VolumeTracker::env() const { return m_index.env(); }

// Decides whether new figures are worth announcing. With 5000000000 free kept, a reading of
// 4950000000 is equal and 4900000000 is not, since the difference must stay below the step. A new
// name or total counts at once.
bool VolumeTracker::settledEqual(const VolumeInfo& a, const VolumeInfo& b)
{
    const qint64 drift = a.free > b.free ? a.free - b.free : b.free - a.free;
    return a.name == b.name && a.total == b.total && drift < settledStep;
}

// The selected volume is the fallback when no entry is flagged as boot.
VolumeIdentity VolumeTracker::bootVolume() const
{
    for (const VolumeIdentity& v : m_volumes) {
        if (v.isBoot)
            return v;
    }
    return m_selected;
}

// Three sources in order: the boot figures, the last accepted figures of another volume, and
// finally just the name with zero sizes when nothing has been read for it.
VolumeInfo VolumeTracker::selectedInfo() const
{
    if (m_selected.isBoot)
        return m_bootInfo;
    const auto it = m_infos.constFind(m_selected.id);
    if (it != m_infos.cend())
        return it.value();
    return VolumeInfo{m_selected.name, 0, 0};
}

// Adds remembered roots from a stored index to those set up by the constructor and returns the
// merged list. Stored boot roots are ignored in favour of the current ones. Roots are not checked
// for repeats, so passing the same list twice would add them twice.
QList<IndexRoot> VolumeTracker::adoptStored(const QList<IndexRoot>& stored)
{
    QSet<QString> known;
    for (const VolumeIdentity& v : std::as_const(m_volumes))
        known.insert(v.id);
    // Relies on the boot volume being first in m_volumes, an order that the constructor and
    // applyMounted both keep.
    const QString bootId = m_volumes.first().id;
    for (const IndexRoot& root : stored) {
        if (root.volume.isBoot || root.volume.id == bootId)
            continue;
        m_roots.append(root);
        if (!known.contains(root.volume.id)) {
            known.insert(root.volume.id);
            m_volumes.append(root.volume);
        }
    }
    return m_roots;
}

// ---------------------------------------------------------------------------------------------
// Capacities and the daily reading

void VolumeTracker::readCapacities(ReadingKind kind)
{
    if (!env().readVolumes)
        return;
    // While a boot read is out, a daily request is dropped and another kind waits in a single
    // slot, where a later one replaces it. If a reindex and then another non-daily kind arrive,
    // only the second is run.
    if (m_readInFlight) {
        if (kind != ReadingKind::daily)
            m_readQueued = kind;
        return;
    }
    m_readInFlight = true;
    QList<VolumeReader::Target> boot;
    QList<VolumeReader::Target> external;
    for (const VolumeIdentity& v : std::as_const(m_volumes)) {
        if (!isMountedVolume(v))
            continue;
        (v.isBoot ? boot : external).append(VolumeReader::Target::of(v));
    }
    // Copied for the jobs, which run while the callbacks may be changing m_readings.
    const IndexEnvironment::Readings known = m_readings;
    const auto read = env().readVolumes;
    // A clear of the history while the read is out forgets this reading too: it was taken before.
    const qint64 clears = historyClears();
    Mailbox::runThenPost<IndexEnvironment::Readings>(
        m_index.m_pool, m_index.m_mailbox,
        [read, boot, known] { return read(boot, known); },
        [this, kind, clears](IndexEnvironment::Readings result) {
            // Has to be reset before the queued request is started, since readCapacities would
            // otherwise put it straight back into the queue.
            m_readInFlight = false;
            afterReading(kind, result, true, clears);
            // The slot is emptied before the call, and the restarted read takes a fresh clear
            // count of its own.
            if (m_readQueued)
                readCapacities(*std::exchange(m_readQueued, std::nullopt));
        });
    // A slow external disk never delays the boot volume's figures.
    for (const VolumeReader::Target& target : std::as_const(external)) {
        // A disk that is slow to answer holds back only itself: its repeated requests are skipped
        // until its read lands.
        if (m_externalReadsInFlight.contains(target.id))
            continue;
        m_externalReadsInFlight.insert(target.id);
        Mailbox::runThenPost<IndexEnvironment::Readings>(
            m_index.m_pool, m_index.m_mailbox,
            [read, target, known] { return read({target}, known); },
            [this, kind, clears, id = target.id](IndexEnvironment::Readings result) {
                // Lifted as soon as the result lands, so that the next request can read this disk
                // again.
                m_externalReadsInFlight.remove(id);
                afterReading(kind, result, false, clears);
            });
    }
}

// The common path for boot and external results. The figures are taken first because recording and
// the low space check read them from the members, and the index is told last, when the history is
// already up to date. Only a boot result triggers the low space check.
void VolumeTracker::afterReading(ReadingKind kind, const IndexEnvironment::Readings& result, bool boot,
                                 qint64 clearsAtRead)
{
    take(result);
    recordHistory(kind, clearsAtRead);
    if (boot && env().lowSpaceCheck)
        env().lowSpaceCheck(m_bootInfo);
    m_index.readingsChanged();
}

// Stores each reading, but replaces the accepted figures only when they moved by a full step or
// changed name or total. One signal covers the whole batch, however many volumes changed.
void VolumeTracker::take(const IndexEnvironment::Readings& readings)
{
    bool infosChanged = false;
    for (auto it = readings.cbegin(); it != readings.cend(); ++it) {
        m_readings.insert(it.key(), it.value());
        const auto kept = m_infos.constFind(it.key());
        if (kept == m_infos.cend() || !settledEqual(kept.value(), it.value().info)) {
            m_infos.insert(it.key(), it.value().info);
            infosChanged = true;
        }
    }
    const auto boot = readings.constFind(bootVolume().id);
    // Compared with m_bootInfo and not with the entry in m_infos, because applyMounted and the
    // loop above can update that map without touching the boot copy.
    if (boot != readings.cend() && !settledEqual(m_bootInfo, boot.value().info)) {
        m_bootInfo = boot.value().info;
        infosChanged = true;
    }
    if (infosChanged)
        Q_EMIT m_index.volumesChanged();
}

qint64 VolumeTracker::historyClears() const
{
    return env().historyClearCount ? env().historyClearCount() : 0;
}

// Records the reading taken when the history had been cleared `clearsAtRead` times; a reading that a
// clear overtook is not recorded (the next read records the day again).
void VolumeTracker::recordHistory(ReadingKind kind, qint64 clearsAtRead)
{
    if (!env().recordReading)
        return;
    const qint64 cleared = historyClears();
    // If the count was 2 when the read started and is 3 now, the history was cleared in between
    // and nothing is written for any volume. The figures themselves have already been taken.
    if (cleared != clearsAtRead)
        return;
    const StorageSnapshot& snapshot = m_index.working();
    const QDateTime nowDate = m_index.clock().now();
    const qint64 today = DayIndex::index(nowDate);
    // Covers the mounted volumes, including those whose own read is still out; these use their
    // last accepted figures.
    for (const VolumeIdentity& volume : std::as_const(m_volumes)) {
        if (!isMountedVolume(volume))
            continue;
        VolumeInfo info;
        if (volume.isBoot) {
            info = m_bootInfo;
        } else {
            const auto it = m_infos.constFind(volume.id);
            // An external disk without a first reading is passed over and can be recorded once its
            // figures arrive.
            if (it == m_infos.cend())
                continue;
            info = it.value();
        }
        if (info.total < 1)
            continue;
        if (env().indexSettled && !env().indexSettled(snapshot, volume)) {
            // Forgetting the stamp means that the next pass with a settled index is not mistaken
            // for a repeat of the last recorded one.
            m_lastRecorded.remove(volume.id);
            continue;
        }
        // A repeat is recognised by comparing this whole stamp, so a new scan or a new day is
        // enough to record again with unchanged capacity.
        const RecordedStamp stamp{info, snapshot.scannedAt, today, cleared};
        const QString key = DashboardScope::volumeKey(volume);
        // Reindex readings bypass the repeat check. For the others the history must also confirm
        // that its last day is today, so a matching stamp alone does not suppress a reading the
        // history no longer holds.
        if (kind != ReadingKind::reindex) {
            const auto last = m_lastRecorded.constFind(volume.id);
            const std::optional<qint64> lastDay = env().historyLastDay ? env().historyLastDay(key) : std::nullopt;
            if (last != m_lastRecorded.cend() && last.value() == stamp && lastDay == today)
                continue;
        }
        m_lastRecorded.insert(volume.id, stamp);
        HistoryStore::Reading reading;
        reading.volume = key;
        reading.volumeUsed = info.used();
        reading.volumeFree = info.free;
        const RootTotals totals = IndexReadiness::totals(snapshot, volume);
        reading.indexedBytes = totals.bytes();
        reading.indexedFiles = totals.files();
        for (auto it = totals.byKind.begin(); it != totals.byKind.end(); ++it) {
            reading.byKind.insert(it.key(), it.value().bytes);
            reading.kindCounts.insert(it.key(), it.value().count);
        }
        reading.reading = kind;
        reading.indexVersion = StorageSnapshot::currentVersion;
        env().recordReading(reading, today, DayIndex::referenceSeconds(nowDate));
    }
}

// ---------------------------------------------------------------------------------------------
// Mounted volumes and their roots

void VolumeTracker::refreshRoots()
{
    if (!env().mountedVolumes)
        return;
    // The number is captured by the callback and compared when the list arrives, so only the most
    // recent request is applied even if answers come back out of order.
    const quint64 generation = ++m_rootsGeneration;
    const auto mounted = env().mountedVolumes;
    Mailbox::runThenPost<QList<VolumeReader::Mounted>>(
        m_index.m_pool, m_index.m_mailbox,
        [mounted] { return mounted(); },
        [this, generation](QList<VolumeReader::Mounted> result) {
            if (generation == m_rootsGeneration)
                applyMounted(result);   // an overtaken re-read is dropped
        });
}

// Merges a fresh mount list with the roots known before. Mounted volumes take their new paths,
// missing ones stay as away, and the results are published before anything that depends on them
// runs. The order at the end matters: selection, roots, change tracking, then forgetting and
// scanning.
void VolumeTracker::applyMounted(const QList<VolumeReader::Mounted>& mounted)
{
    const VolumeIdentity boot = bootVolume();
    // Only other volumes are carried over; boot roots are built anew each time.
    QList<IndexRoot> earlier;
    for (const IndexRoot& root : std::as_const(m_roots)) {
        if (!root.volume.isBoot && root.volume.id != boot.id)
            earlier.append(root);
    }
    QList<IndexRoot> roots = m_configuredRoots ? *m_configuredRoots : StorageScanner::bootRoots(boot, m_home);
    QList<VolumeIdentity> volumes{boot};
    QSet<QString> seen;
    QStringList moved;
    const double now = m_index.clock().reference();
    for (const VolumeReader::Mounted& m : mounted) {
        // Skips repeated ids and the boot volume, so each volume gets one mounted root.
        if (seen.contains(m.identity.id) || m.identity.id == boot.id)
            continue;
        seen.insert(m.identity.id);
        VolumeIdentity identity = m.identity;
        identity.isMounted = true;
        identity.mountPoint = IndexScope::normalise(identity.mountPoint);
        volumes.append(identity);
        for (const IndexRoot& root : std::as_const(earlier)) {
            if (root.volume.id == identity.id) {
                // Compares the former path with the normalised new one. A disk that went from
                // /media/x to /media/y leaves /media/x in moved, while one that came back at its
                // old path keeps its indexed folders.
                if (root.path != identity.mountPoint)
                    moved.append(root.path);
                break;
            }
        }
        roots.append(IndexRoot{identity.mountPoint, identity, false});
        m_readings.insert(identity.id, VolumeReader::Reading{m.info, m.cheapFree, now});
        const auto kept = m_infos.constFind(identity.id);
        // As in take, figures within the step keep the accepted value, so mounting or listing
        // again does not make them flicker.
        if (kept == m_infos.cend() || !settledEqual(kept.value(), m.info))
            m_infos.insert(identity.id, m.info);
    }
    QSet<QString> listed;
    for (const VolumeIdentity& v : std::as_const(volumes))
        listed.insert(v.id);
    for (const IndexRoot& root : std::as_const(earlier)) {
        // Volumes seen in the mount list already have their new root, so carrying over the earlier
        // one would list them twice.
        if (seen.contains(root.volume.id))
            continue;
        VolumeIdentity away = root.volume;
        away.isMounted = false;
        if (!listed.contains(away.id)) {
            listed.insert(away.id);
            volumes.append(away);
        }
        roots.append(IndexRoot{IndexScope::normalise(root.path), away, root.collapsed});
    }
    QStringList awayIds;
    for (const VolumeIdentity& v : std::as_const(volumes)) {
        if (!isMountedVolume(v))
            awayIds.append(v.id);
    }
    if (env().forgetVolumes)
        env().forgetVolumes(awayIds);

    // Computed before the members are overwritten; afterwards the old lists are gone.
    const bool rootsChangedNow = roots != m_roots;
    const bool volumesChangedNow = volumes != m_volumes;
    m_roots = roots;
    m_volumes = volumes;
    if (rootsChangedNow)
        Q_EMIT m_index.rootsChanged();
    if (volumesChangedNow)
        Q_EMIT m_index.volumesChanged();
    // Runs after m_volumes is replaced, so slots that react to the selection find the volume in
    // the current list.
    choose(volumes, boot);
    if (rootsChangedNow)
        m_index.rootsReplaced();

    QStringList gone;
    for (const IndexRoot& root : std::as_const(roots)) {
        if (!isMountedVolume(root.volume))
            gone.append(root.path);
    }
    // Passed on even when no volume is away, so the index follows the new roots in that case too.
    m_index.followRoots(gone);

    // For moved disks this runs as the callback of the forgetting, so that newRoots sees the marks
    // set there.
    auto scanNew = [this] { m_index.scanNewVolumes({}); };
    if (!moved.isEmpty())
        forgetDirectoriesUnder(moved, scanNew);
    else
        scanNew();
}

// The dashboard's volume: the one the settings name when it is listed, else the boot volume.
void VolumeTracker::choose(const QList<VolumeIdentity>& volumes, const VolumeIdentity& boot)
{
    VolumeIdentity chosen = boot;
    const QString wanted = env().dashboardVolume ? env().dashboardVolume() : QString();
    if (!wanted.isEmpty()) {
        for (const VolumeIdentity& v : volumes) {
            if (v.id == wanted) {
                chosen = v;
                break;
            }
        }
    }
    // Nothing is emitted or rebuilt while the choice stays the same, which is the usual case when
    // mounts are read again.
    if (chosen != m_selected) {
        m_selected = chosen;
        Q_EMIT m_index.selectedVolumeChanged();
        m_index.rebuildDerived();
    }
}

// An explicit choice, unlike choose: it writes the setting and also tells the environment when the
// selection changes.
void VolumeTracker::select(const VolumeIdentity& volume)
{
    VolumeIdentity chosen = volume;
    for (const VolumeIdentity& v : std::as_const(m_volumes)) {
        if (v.id == volume.id) {
            chosen = v;
            break;
        }
    }
    // Stored even if this volume is already selected, for instance when boot was only the fallback
    // for a missing disk; the empty string then replaces that disk's id.
    if (env().setDashboardVolume)
        env().setDashboardVolume(chosen.isBoot ? QString() : chosen.id);
    if (m_selected == chosen)
        return;
    m_selected = chosen;
    Q_EMIT m_index.selectedVolumeChanged();
    if (env().selectedVolumeChanged)
        env().selectedVolumeChanged();
    m_index.rebuildDerived();
}

// ---------------------------------------------------------------------------------------------
// Scans of other volumes

void VolumeTracker::noteAttempted(const QList<IndexRoot>& roots)
{
    for (const IndexRoot& root : roots)
        m_attemptedRoots.insert(root.path);
}

// A completed scan ends the stale state; the attempted mark stays.
void VolumeTracker::noteScanned(const QList<IndexRoot>& roots)
{
    for (const IndexRoot& root : roots)
        m_staleRoots.remove(root.path);
}

// The mounted other volumes no scan tried yet that have no folders in `base`, and those whose folders
// went stale when their disk moved.
QList<IndexRoot> VolumeTracker::newRoots(const StorageSnapshot& base) const
{
    QList<IndexRoot> collected;
    for (const IndexRoot& root : m_roots) {
        // The attempted mark is tested before staleness, so it wins when a root carries both.
        if (root.volume.isBoot || !root.volume.isMounted || m_attemptedRoots.contains(root.path))
            continue;
        // A root at / counts as having folders without a search, so it can be collected only
        // through the stale mark.
        bool hasFolders = root.path == QLatin1String("/");
        if (!hasFolders) {
            for (auto it = base.directories.cbegin(); it != base.directories.cend(); ++it) {
                if (IndexScope::covers(root.path, it.key())) {
                    hasFolders = true;
                    break;
                }
            }
        }
        if (!hasFolders || m_staleRoots.contains(root.path))
            collected.append(root);
    }
    return collected;
}

// Removes indexed directories under paths that a disk has left. Where another mounted disk has
// taken over the path, its root is marked for a new scan instead, provided external volumes are
// indexed at all.
void VolumeTracker::forgetDirectoriesUnder(const QStringList& prefixes, std::function<void()> done)
{
    if (!done)
        done = [] {};
    // Ownership is taken from the current m_roots, so the new mount state must be in place before
    // this call.
    const RootOwnership owners(m_roots);
    const bool external = m_index.indexesExternalVolumes();
    const StorageSnapshot& base = m_index.working();
    IncrementalScanner::Measured removals;
    for (auto it = base.directories.cbegin(); it != base.directories.cend(); ++it) {
        const QString& path = it.key();
        bool under = false;
        for (const QString& prefix : prefixes) {
            if (IndexScope::covers(prefix, path)) {
                under = true;
                break;
            }
        }
        if (!under)
            continue;
        const IndexRoot* owner = owners.owner(path);
        if (owner && external && !owner->volume.isBoot && owner->volume.isMounted) {
            // Another mounted disk now owns the path: measure it again rather than forget it.
            m_staleRoots.insert(owner->path);
            // Without this the stale mark would have no effect, because newRoots passes over
            // attempted roots.
            m_attemptedRoots.remove(owner->path);
            continue;
        }
        removals.insert(path, std::nullopt);
    }
    // With nothing to remove, the callback runs at once, before this function returns.
    if (removals.isEmpty()) {
        done();
        return;
    }
    m_index.fold(std::move(removals), [this, prefixes, done](bool applied) {
        // The prefixes wait in m_pendingForget for retryForget. The callback still runs, so a scan
        // that depends on it is not lost.
        if (!applied) {
            for (const QString& prefix : prefixes)
                m_pendingForget.insert(prefix);
        }
        done();
    });
}

// Tries again the removals that an earlier fold did not apply. With none pending, it goes straight
// to the callback.
void VolumeTracker::retryForget(std::function<void()> done)
{
    const QStringList prefixes(m_pendingForget.cbegin(), m_pendingForget.cend());
    // Cleared before the new attempt, because a failing fold puts its prefixes back; clearing
    // afterwards could wipe those out.
    m_pendingForget.clear();
    forgetDirectoriesUnder(prefixes, std::move(done));
}

} // namespace qm
