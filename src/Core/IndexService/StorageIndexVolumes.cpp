// The index's volume state: mounted and remembered volumes with their roots, the dashboard's volume,
// capacity readings and the one history reading per volume and day.

#include "Core/IndexService/StorageIndex.h"

#include "Core/Dashboard/DashboardScope.h"
#include "Core/Dashboard/IndexReadiness.h"

#include "Core/Time/DayIndex.h"
#include "Platform/Mailbox.h"

#include <QDateTime>

namespace qm {

namespace {

// Free space must differ by at least this much between two readings before the kept figures are
// replaced.
constexpr qint64 settledStep = 100000000;

// The boot volume counts as mounted even when its isMounted flag is false, so it never ends up
// among the volumes that are away.
bool isMountedVolume(const VolumeIdentity& v) { return v.isBoot || v.isMounted; }

} // namespace

// Name and total must match exactly, while free space may drift by less than settledStep: 99999999
// still counts as equal, 100000000 does not. Callers keep the old figures while this holds, so
// slow drift adds up. If each reading is 40000000 lower than the one before, the third differs
// from the kept value by 120000000 and replaces it.
bool StorageIndex::settledEqual(const VolumeInfo& a, const VolumeInfo& b)
{
    const qint64 drift = a.free > b.free ? a.free - b.free : b.free - a.free;
    return a.name == b.name && a.total == b.total && drift < settledStep;
}

// Without a boot entry in the list the selected volume stands in, so callers get an identity in
// either case and need no failure path.
VolumeIdentity StorageIndex::bootVolume() const
{
    for (const VolumeIdentity& v : m_volumes) {
        if (v.isBoot)
            return v;
    }
    return m_selectedVolume;
}

// The boot volume's figures live in m_volume, those of other volumes in m_volumeInfos. A volume
// that has gone away keeps its last figures there, because applyMounted does not remove them. One
// without figures yields its name with zero sizes.
VolumeInfo StorageIndex::selectedInfo() const
{
    if (m_selectedVolume.isBoot)
        return m_volume;
    const auto it = m_volumeInfos.constFind(m_selectedVolume.id);
    if (it != m_volumeInfos.cend())
        return it.value();
    return VolumeInfo{m_selectedVolume.name, 0, 0};
}

bool StorageIndex::mountedVolume(const VolumeIdentity& volume) const { return isMountedVolume(volume); }

RootTotals StorageIndex::volumeTotals(const StorageSnapshot& snapshot, const VolumeIdentity& volume) const
{
    return IndexReadiness::totals(snapshot, volume);
}

// ---------------------------------------------------------------------------------------------
// Capacities and the daily reading

void StorageIndex::refreshVolume(ReadingKind kind)
{
    if (!env().readVolumes)
        return;
    // One boot read is out at a time. A daily request that arrives meanwhile is dropped; another
    // kind overwrites m_volumeReadQueued, so of several waiting requests just the last one runs.
    // Returning here also means that this request starts no external reads.
    if (m_volumeReadInFlight) {
        if (kind != ReadingKind::daily)
            m_volumeReadQueued = kind;
        return;
    }
    m_volumeReadInFlight = true;
    QList<VolumeReader::Target> boot;
    QList<VolumeReader::Target> external;
    for (const VolumeIdentity& v : std::as_const(m_volumes)) {
        if (!isMountedVolume(v))
            continue;
        (v.isBoot ? boot : external).append(VolumeReader::Target::of(v));
    }
    // The jobs get copies of the readings and of the read function, so they work without touching
    // members that the callbacks change.
    const IndexEnvironment::Readings known = m_readings;
    const auto read = env().readVolumes;
    Mailbox::runThenPost<IndexEnvironment::Readings>(
        m_pool, m_mailbox,
        [read, boot, known] { return read(boot, known); },
        [this, kind](IndexEnvironment::Readings result) {
            // The flag has to fall before the queue is looked at below, or the nested
            // refreshVolume would merely queue itself again. Taking the result comes before
            // recording and the low space check, because both use m_volume.
            m_volumeReadInFlight = false;
            take(result);
            recordHistory(kind);
            if (env().lowSpaceCheck)
                env().lowSpaceCheck(m_volume);
            m_dashboard->refreshInsights();
            rebuildIfDashboardIsStale();
            // The exchange empties the queue before the nested call starts, so the queued request
            // runs once and that call can accept a new one.
            if (m_volumeReadQueued)
                refreshVolume(*std::exchange(m_volumeReadQueued, std::nullopt));
        });
    // A slow external disk never delays the boot volume's figures.
    for (const VolumeReader::Target& target : std::as_const(external)) {
        // Each external disk has its own mark. While its read is out, further requests skip that
        // disk without queueing, and the other disks go ahead.
        if (m_externalReadsInFlight.contains(target.id))
            continue;
        m_externalReadsInFlight.insert(target.id);
        Mailbox::runThenPost<IndexEnvironment::Readings>(
            m_pool, m_mailbox,
            [read, target, known] { return read({target}, known); },
            [this, kind, id = target.id](IndexEnvironment::Readings result) {
                m_externalReadsInFlight.remove(id);
                take(result);
                recordHistory(kind);
                m_dashboard->refreshInsights();
                rebuildIfDashboardIsStale();
            });
    }
}

// The newest reading goes into m_readings in each case, while the displayed figures change just
// when settledEqual says they moved. Small fluctuations therefore update what the next read is
// given as known, but do not emit volumesChanged.
void StorageIndex::take(const IndexEnvironment::Readings& readings)
{
    bool infosChanged = false;
    for (auto it = readings.cbegin(); it != readings.cend(); ++it) {
        m_readings.insert(it.key(), it.value());
        const auto kept = m_volumeInfos.constFind(it.key());
        if (kept == m_volumeInfos.cend() || !settledEqual(kept.value(), it.value().info)) {
            m_volumeInfos.insert(it.key(), it.value().info);
            infosChanged = true;
        }
    }
    // The boot figures are compared on their own, since m_volume is a separate copy with its own
    // last accepted value. A result from an external disk normally has no entry for the boot id
    // and leaves m_volume alone.
    const auto boot = readings.constFind(bootVolume().id);
    if (boot != readings.cend() && !settledEqual(m_volume, boot.value().info)) {
        m_volume = boot.value().info;
        infosChanged = true;
    }
    if (infosChanged)
        Q_EMIT volumesChanged();
}

// Goes through the mounted volumes, not just those whose read has landed, and relies on the stamps
// in m_lastRecorded to avoid writing unchanged ones again. It must run after take, which supplies
// the figures.
void StorageIndex::recordHistory(ReadingKind kind)
{
    if (!env().recordReading)
        return;
    const StorageSnapshot& snapshot = working();
    const QDateTime nowDate = QDateTime::currentDateTime();
    const qint64 today = DayIndex::index(nowDate);
    const qint64 cleared = env().historyClearCount ? env().historyClearCount() : 0;
    for (const VolumeIdentity& volume : std::as_const(m_volumes)) {
        if (!isMountedVolume(volume))
            continue;
        VolumeInfo info;
        if (volume.isBoot) {
            info = m_volume;
        } else {
            const auto it = m_volumeInfos.constFind(volume.id);
            if (it == m_volumeInfos.cend())
                continue;
            info = it.value();
        }
        // Without a known capacity there is nothing meaningful to record, and a stored zero would
        // look like a real reading.
        if (info.total < 1)
            continue;
        // Totals from an unsettled index are not recorded. Dropping the stamp makes the first
        // settled pass write a reading even if the capacity and scan time equal those recorded
        // earlier.
        if (env().indexSettled && !env().indexSettled(snapshot, volume)) {
            m_lastRecorded.remove(volume.id);
            continue;
        }
        // The stamp holds what makes a reading new: figures, scan time, day and clear count. If
        // the history is cleared and the count goes from 2 to 3, the stamp differs and the day is
        // written again although the disk did not change.
        const RecordedStamp stamp{info, snapshot.scannedAt, today, cleared};
        const QString key = DashboardScope::volumeKey(volume);
        // A reindex reading is written regardless. Other kinds are skipped only if the stamp
        // matches and the history's own last day is today; when the history reports no day, the
        // comparison fails and the reading is written.
        if (kind != ReadingKind::reindex) {
            const auto last = m_lastRecorded.constFind(volume.id);
            const std::optional<qint64> lastDay = env().historyLastDay ? env().historyLastDay(key) : std::nullopt;
            if (last != m_lastRecorded.cend() && last.value() == stamp && lastDay == today)
                continue;
        }
        m_lastRecorded.insert(volume.id, stamp);
        HistoryStore::Reading reading;
        reading.volume = key;
        // Free space above the total would give a negative figure, so it is held at zero: a total
        // of 500 with 520 free is recorded as 0 used.
        reading.volumeUsed = std::max<qint64>(0, info.total - info.free);
        reading.volumeFree = info.free;
        const RootTotals totals = volumeTotals(snapshot, volume);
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

void StorageIndex::refreshRoots()
{
    if (!env().mountedVolumes)
        return;
    // Each request takes a new number and only the latest may apply its result. If request 5
    // starts while 4 is still out, the answer to 4 is ignored whenever it arrives, so an old mount
    // list cannot overwrite a newer one.
    const quint64 generation = ++m_rootsGeneration;
    const auto mounted = env().mountedVolumes;
    Mailbox::runThenPost<QList<VolumeReader::Mounted>>(
        m_pool, m_mailbox,
        [mounted] { return mounted(); },
        [this, generation](QList<VolumeReader::Mounted> result) {
            if (generation == m_rootsGeneration)
                applyMounted(result);   // an overtaken re-read is dropped
        });
}

// Builds the new lists in local variables: boot first, then mounted volumes, then remembered ones
// that are away. They replace the members in one step before signals go out, so slots see matching
// roots and volumes. Selection, snapshot, change tracking and scans follow from the new state.
void StorageIndex::applyMounted(const QList<VolumeReader::Mounted>& mounted)
{
    const VolumeIdentity boot = bootVolume();
    QList<IndexRoot> earlier;
    for (const IndexRoot& root : std::as_const(m_roots)) {
        if (!root.volume.isBoot && root.volume.id != boot.id)
            earlier.append(root);
    }
    QList<IndexRoot> roots = m_options.roots ? *m_options.roots : StorageScanner::bootRoots(boot, m_home);
    QList<VolumeIdentity> volumes{boot};
    QSet<QString> seen;
    QStringList moved;
    const double now = StorageScanner::nowReference();
    for (const VolumeReader::Mounted& m : mounted) {
        // The first entry for an id wins. The boot volume is left out because its roots are
        // already in the list.
        if (seen.contains(m.identity.id) || m.identity.id == boot.id)
            continue;
        seen.insert(m.identity.id);
        VolumeIdentity identity = m.identity;
        identity.isMounted = true;
        identity.mountPoint = IndexScope::normalise(identity.mountPoint);
        volumes.append(identity);
        for (const IndexRoot& root : std::as_const(earlier)) {
            if (root.volume.id == identity.id) {
                // A disk known before under another path has moved. If it was at /media/a and now
                // appears at /media/b, /media/a goes into moved, so that the folders indexed there
                // can be forgotten below. The mount point was normalised above for this
                // comparison.
                if (root.path != identity.mountPoint)
                    moved.append(root.path);
                break;
            }
        }
        roots.append(IndexRoot{identity.mountPoint, identity, false});
        // The mount listing already carries capacity figures, so they are stored as a reading
        // taken now and handed to the next capacity read as known.
        m_readings.insert(identity.id, VolumeReader::Reading{m.info, m.cheapFree, now});
        const auto kept = m_volumeInfos.constFind(identity.id);
        if (kept == m_volumeInfos.cend() || !settledEqual(kept.value(), m.info))
            m_volumeInfos.insert(identity.id, m.info);
    }
    // An away volume may have several roots. This set lists the volume once, while the loop below
    // keeps each of its roots.
    QSet<QString> listed;
    for (const VolumeIdentity& v : std::as_const(volumes))
        listed.insert(v.id);
    for (const IndexRoot& root : std::as_const(earlier)) {
        if (seen.contains(root.volume.id))
            continue;
        // A volume missing from the mount list is kept with isMounted off, so its roots stay known
        // and it can still be chosen for the dashboard.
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

    // Both comparisons must come before the assignments below, which overwrite the old lists.
    const bool rootsChangedNow = roots != m_roots;
    const bool volumesChangedNow = volumes != m_volumes;
    m_roots = roots;
    m_volumes = volumes;
    if (rootsChangedNow)
        Q_EMIT rootsChanged();
    if (volumesChangedNow)
        Q_EMIT volumesChanged();

    VolumeIdentity chosen = boot;
    // An empty setting means the boot volume, which is how select stores it. A stored id that is
    // no longer listed also falls back to boot, without changing the setting.
    const QString wanted = env().dashboardVolume ? env().dashboardVolume() : QString();
    if (!wanted.isEmpty()) {
        for (const VolumeIdentity& v : std::as_const(volumes)) {
            if (v.id == wanted) {
                chosen = v;
                break;
            }
        }
    }
    if (chosen != m_selectedVolume) {
        m_selectedVolume = chosen;
        Q_EMIT selectedVolumeChanged();
        rebuildDerived();
    }

    // The snapshot carries its own copy of the roots, and so does the held one if it exists. Both
    // must follow m_roots, and the generation and revision counters mark the change.
    if (rootsChangedNow) {
        ++m_snapshotGeneration;
        m_changes->forgetFolds();
        m_snapshot.roots = roots;
        if (m_held)
            m_held->roots = roots;
        ++m_revision;
    }

    QStringList gone;
    for (const IndexRoot& root : std::as_const(roots)) {
        if (!isMountedVolume(root.volume))
            gone.append(root.path);
    }
    if (!gone.isEmpty()) {
        // The predicate refers to the local list gone, so it may be used only while this function
        // is running.
        const auto isGone = [&gone](const QString& path) {
            for (const QString& g : gone) {
                if (IndexScope::covers(g, path))
                    return true;
            }
            return false;
        };
        m_changes->forgetUnder(isGone);
    }

    m_changes->startWatching();

    auto scanNew = [this] { scanNewVolumes({}); };
    // With a moved disk the scan has to wait, because forgetDirectoriesUnder marks stale roots and
    // clears their attempted marks, and scanNewVolumes reads both sets.
    if (!moved.isEmpty())
        forgetDirectoriesUnder(moved, scanNew);
    else
        scanNew();
}

// Collects the indexed directories at or below the prefixes and hands them to fold as removals. It
// judges ownership by m_roots, which must already hold the new mount state. The callback runs
// whether or not the fold was applied.
void StorageIndex::forgetDirectoriesUnder(const QStringList& prefixes, std::function<void()> done)
{
    if (!done)
        done = [] {};
    const RootOwnership owners(m_roots);
    const bool external = env().indexExternalVolumes ? env().indexExternalVolumes() : true;
    const StorageSnapshot& base = working();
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
            // An attempted root is skipped by scanNewVolumes even when stale, so this mark has to
            // go for the root to be measured again.
            m_attemptedRoots.remove(owner->path);
            continue;
        }
        // An empty value tells the fold that the directory is gone, as opposed to a new
        // measurement for it.
        removals.insert(path, std::nullopt);
    }
    if (removals.isEmpty()) {
        done();
        return;
    }
    fold(std::move(removals), [this, prefixes, done](bool applied) {
        // A fold that was not applied leaves the directories in the index, so the prefixes are
        // remembered for another attempt.
        if (!applied) {
            for (const QString& prefix : prefixes)
                m_pendingForget.insert(prefix);
        }
        done();
    });
}

void StorageIndex::scanNewVolumes(std::function<void()> done)
{
    if (!done)
        done = [] {};
    const bool external = env().indexExternalVolumes ? env().indexExternalVolumes() : true;
    // When scanning is not allowed or not possible now, the callback still runs, so callers
    // waiting on it can go on.
    if (!m_options.selfStarting || !indexingEnabled() || !external || m_isScanning || !m_loaded) {
        done();
        return;
    }
    // A due full scan takes the place of scanning single volumes. If the launch scan is still
    // pending, no second one is started here.
    if (fullScanIsDue()) {
        if (m_launchScanPending)
            done();
        else
            rescanEverything(false, done);
        return;
    }
    const StorageSnapshot& base = working();
    QList<IndexRoot> collected;
    for (const IndexRoot& root : std::as_const(m_roots)) {
        if (root.volume.isBoot || !root.volume.isMounted || m_attemptedRoots.contains(root.path))
            continue;
        // The root path is treated as having folders without a search, so such a root is collected
        // only when it is stale.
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
    if (collected.isEmpty()) {
        done();
        return;
    }
    runScan(collected, true, done);
}

void StorageIndex::select(const VolumeIdentity& volume)
{
    // The listed identity with the same id is preferred over the caller's copy, whose mount state
    // may be out of date. An unlisted volume is used as given.
    VolumeIdentity chosen = volume;
    for (const VolumeIdentity& v : std::as_const(m_volumes)) {
        if (v.id == volume.id) {
            chosen = v;
            break;
        }
    }
    // The setting is written before the early return, so choosing the volume already shown still
    // stores the choice. The boot volume is stored as an empty string.
    if (env().setDashboardVolume)
        env().setDashboardVolume(chosen.isBoot ? QString() : chosen.id);
    if (m_selectedVolume == chosen)
        return;
    m_selectedVolume = chosen;
    Q_EMIT selectedVolumeChanged();
    if (env().selectedVolumeChanged)
        env().selectedVolumeChanged();
    rebuildDerived();
}

} // namespace qm
