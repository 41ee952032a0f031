/*
 * Carries a changed path from the watcher to the index's snapshot. enqueue sorts paths into
 * pending folders and blocks measured whole, and timers then start refreshChanged or
 * runCollapsedPass. Both measure on the pool and end in fold, which merges the result into a copy
 * of the snapshot and has the index publish or hold it. Lost events take another way and end in a
 * scan of whole roots. The index's scanning flag and snapshot generation decide whether a result
 * still counts; work that came too late is queued again.
 */
#include "Core/IndexService/ChangeFollower.h"

#include "Core/IndexService/FileNameIndex.h"

#include "Core/Index/RootOwnership.h"
#include "Core/IndexService/StorageIndex.h"
#include "Platform/FileEvents.h"
#include "Platform/Mailbox.h"

#include <QTimer>

#include <algorithm>

namespace qm {

using namespace std::chrono_literals;

// The timers only get their actions here. Starting one that already runs restarts it, which the
// settle time relies on.
ChangeFollower::ChangeFollower(StorageIndex& index) : m_index(index)
{
    m_refreshTask = m_index.singleShot([this] { firePendingRefresh(); });
    m_rootRescanTask = m_index.singleShot([this] { runRootRescans(); });
    m_collapsedTask = m_index.singleShot([this] { runCollapsedPass(); });
}

// Defined here because FileEvents is only declared in the header, and unique_ptr needs the full
// type to delete it.
ChangeFollower::~ChangeFollower() = default;

// ---------------------------------------------------------------------------------------------
// Watching

void ChangeFollower::startWatching()
{
    if (!m_index.m_options.followsFileEvents)
        return;
    QStringList paths;
    for (const IndexRoot& root : m_index.scanRoots())
        paths.append(root.path);
    // Unchanged roots keep their watcher. After a stop or restart m_watcher is null, so the same
    // paths are watched afresh.
    if (paths == m_watchedPaths && m_watcher)
        return;
    m_watchedPaths = paths;
    if (paths.isEmpty()) {
        m_watcher.reset();
        Q_EMIT m_index.watcherChanged();
        return;
    }
    // The handlers hold the mailbox weakly: once it is gone, a late list is dropped instead of
    // reaching a follower that no longer exists.
    std::weak_ptr<Mailbox> mailbox = m_index.m_mailbox;
    const auto toIndex = [mailbox](void (ChangeFollower::*method)(const QStringList&), ChangeFollower* self) {
        return [mailbox, method, self](const QStringList& list) {
            if (auto box = mailbox.lock())
                box->post([self, method, list] { (self->*method)(list); });
        };
    };
    FileEvents::Options options;
    options.roots = paths;
    options.latency = m_index.m_options.timing.eventLatency;
    const ScanContext context = m_index.eventContext();
    // The context is copied into the callback, so a later change of the scope rules does not reach
    // a running watcher; restartWatching has to replace it.
    options.watches = [context](const QString& folder) { return IncrementalScanner::deservesWatch(folder, context); };
    options.handler = toIndex(&ChangeFollower::enqueue, this);
    options.lost = toIndex(&ChangeFollower::noteLostEvents, this);
    // The first index's walk opens every folder anyway: the watches are added on its descriptors.
    options.awaitsFeed = m_index.firstIndexComing();
    m_watcher = FileEvents::create(std::move(options));
    Q_EMIT m_index.watcherChanged();
}

FolderWatchFeed ChangeFollower::watchFeed()
{
    return m_watcher ? m_watcher->feed() : FileEvents::Feed{};
}

void ChangeFollower::watchFeedEnded(bool whole)
{
    if (m_watcher)
        m_watcher->feedEnded(whole);
}

void ChangeFollower::restartWatching()
{
    // The watches follow the scope rules: which folders are hidden, left out or measured whole.
    if (m_watcher) {
        // The reset must come first, since startWatching returns early while a watcher exists for
        // the same paths.
        m_watcher.reset();
        startWatching();
    }
}

void ChangeFollower::stopWatching()
{
    m_watcher.reset();
}

// Paths outside the scan roots are dropped. The rest are sorted by their disposition: folders join
// m_pending, while a path inside a block measured whole only marks that block, to be measured
// later as one piece.
void ChangeFollower::enqueue(const QStringList& paths)
{
    if (!m_index.indexingEnabled())
        return;
    if (m_index.env().noteEvents)
        m_index.env().noteEvents(paths);
    const ScanContext context = m_index.eventContext();
    const StorageSnapshot& base = m_index.working();
    const RootOwnership ownership(m_index.scanRoots());
    const auto now = Clock::now();
    QStringList changed;
    bool sawBlock = false;
    for (const QString& path : paths) {
        const QString folder = IndexScope::normalise(path);
        if (!ownership.owner(folder))
            continue;
        const EventDisposition d = IncrementalScanner::disposition(folder, context, base.buildRoots);
        switch (d.kind) {
        case EventDisposition::Kind::ignore:
            break;
        case EventDisposition::Kind::refreshIfIndexed:
            // A folder the index has no record of is left alone here, unlike in the refresh case
            // below.
            if (base.directories.contains(folder))
                changed.append(folder);
            break;
        case EventDisposition::Kind::refresh:
            changed.append(folder);
            break;
        case EventDisposition::Kind::collapsed:
            // Overwrites the earlier time, so a block that keeps changing starts its quiet time
            // again with every event.
            m_collapsedQuiet.insert(d.root, now);
            sawBlock = true;
            break;
        }
    }
    if (sawBlock)
        scheduleCollapsedPass();
    if (changed.isEmpty())
        return;
    // The set swallows duplicates, so the signal goes out only if a new folder came in. The timer
    // below is restarted either way.
    const qsizetype before = m_pending.size();
    for (const QString& folder : std::as_const(changed))
        m_pending.insert(folder);
    if (m_pending.size() != before)
        Q_EMIT m_index.pendingDirectoriesChanged();
    schedulePendingRefresh();
}

// ---------------------------------------------------------------------------------------------
// Pending folders and the refresh

QSet<QString> ChangeFollower::takePending()
{
    // Empties the set before the signal, so listeners that read pending() see none left.
    QSet<QString> taken = std::exchange(m_pending, {});
    Q_EMIT m_index.pendingDirectoriesChanged();
    return taken;
}

// Starts no timer: the caller must plan the refresh itself if nothing else will.
void ChangeFollower::addPending(const QSet<QString>& folders)
{
    m_pending.unite(folders);
    Q_EMIT m_index.pendingDirectoriesChanged();
}

void ChangeFollower::schedulePendingRefresh()
{
    // A new change during the spacing wait goes back to the settle time, and firePendingRefresh
    // then checks the spacing afresh.
    m_refreshSpacing = false;
    m_refreshTask->start(int(m_index.m_options.timing.settle.count()));
}

bool ChangeFollower::isRefreshPending() const { return m_refreshTask->isActive(); }

void ChangeFollower::firePendingRefresh()
{
    const auto& timing = m_index.m_options.timing;
    // With a spacing of 10 s and the last refresh 4 s ago, the timer is set for another 6 s. The
    // flag lets that second firing through without a new check, so a timer that fires slightly
    // early does not wait again.
    if (!m_refreshSpacing) {
        const Millis elapsed = IndexTiming::since(m_lastRefresh);
        if (elapsed < timing.refreshSpacing) {
            m_refreshSpacing = true;
            m_refreshTask->start(int((timing.refreshSpacing - elapsed).count()));
            return;
        }
    }
    m_refreshSpacing = false;
    const QSet<QString> taken = takePending();
    m_lastRefresh = Clock::now();
    refreshChanged(taken);
}

// Measures the folders on the pool and folds the result. `done` is also called when there was
// nothing to do or the folders were put off, so it does not mean that they were refreshed.
void ChangeFollower::refreshChanged(const QSet<QString>& folders, std::function<void()> done)
{
    if (!done)
        done = [] {};
    if (folders.isEmpty()) {
        done();
        return;
    }
    if (m_index.m_isScanning) {
        addPending(folders);
        done();
        return;
    }
    // The index's name table, where the application gave it one, reads the same folders again.
    if (FileNameIndex* names = m_index.findChild<FileNameIndex*>(QString(), Qt::FindDirectChildrenOnly))
        names->refresh(folders);
    // Taken when the refresh starts, not when it ends: if two overlap, the one that was asked for
    // later wins, whichever finishes first.
    const quint64 sequence = nextRefreshSequence();
    const QList<IndexRoot> roots = m_index.roots();
    // The worker gets its own copies of the records, roots and clock, because the index may change
    // while it measures.
    const IncrementalScanner::Records previous = m_index.working().directories;
    Mailbox::runThenPost<Refresh>(
        m_index.m_pool, m_index.m_mailbox,
        [folders, roots, previous, wall = m_index.clock()] {
            const ScanContext context = ScanContext::current(roots, wall);
            return IncrementalScanner::refresh(folders, context, previous);
        },
        [this, folders, sequence, done](Refresh result) {
            const auto now = Clock::now();
            // Blocks the refresh came upon are not measured with it; they begin their quiet time
            // now.
            for (const CollapsedRoot& root : std::as_const(result.collapsed))
                m_collapsedQuiet.insert(root, now);
            if (result.measured.isEmpty()) {
                scheduleCollapsedPass();
                done();
                return;
            }
            fold(
                std::move(result.measured),
                [this, folders, done](bool applied) {
                    // The folders go back to pending so that the change is not lost. No timer is
                    // started during a scan, as refreshChanged would only put them back again.
                    if (!applied) {
                        addPending(folders);
                        if (!m_index.m_isScanning)
                            schedulePendingRefresh();
                    }
                    scheduleCollapsedPass();
                    done();
                },
                sequence);
        });
}

// ---------------------------------------------------------------------------------------------
// The fold

void ChangeFollower::fold(IncrementalScanner::Measured measured, std::function<void(bool)> done,
                          std::optional<quint64> sequence)
{
    // value_or evaluates its argument even when a sequence was given, so numbers may be skipped.
    // Only their order is compared, so gaps do no harm.
    const quint64 seq = sequence.value_or(nextRefreshSequence());
    auto run = [this, measured = std::move(measured), done = std::move(done), seq]() mutable {
        // Read when the fold starts, not when it was asked for: it has to belong to the snapshot
        // this fold copies, and a waiting fold may start much later.
        const quint64 generation = m_index.m_snapshotGeneration;
        QList<QString> applied;
        for (auto it = measured.begin(); it != measured.end();) {
            // A refresh that started earlier never overwrites what a later one already folded in.
            if (m_foldedBy.value(it.key(), 0) > seq) {
                it = measured.erase(it);
                continue;
            }
            applied.append(it.key());
            ++it;
        }
        // The merge copies the working snapshot's table (it shares it until then), which takes long
        // for a large index: off the main thread, like the totals.
        Mailbox::runThenPost<StorageSnapshot>(
            m_index.m_pool, m_index.m_mailbox,
            [merged = m_index.working(), measured = std::move(measured)]() mutable {
                // An entry without a value takes the folder's record out. The totals are rebuilt
                // only after the whole table is up to date.
                for (auto it = measured.cbegin(); it != measured.cend(); ++it) {
                    if (it.value())
                        merged.directories.insert(it.key(), *it.value());
                    else
                        merged.directories.remove(it.key());
                }
                measured.clear();
                merged.rebuildTotals();
                return std::move(merged);
            },
            [this, generation, applied, seq, done = std::move(done)](StorageSnapshot result) mutable {
                bool ok = false;
                // A scan or another snapshot since the copy was made means this result rests on
                // old records and would undo newer ones, so it is thrown away.
                if (!m_index.m_isScanning && m_index.m_snapshotGeneration == generation) {
                    // Noted only for a fold that counts; a rejected one leaves no mark that could
                    // hold back other folds.
                    for (const QString& path : std::as_const(applied))
                        m_foldedBy.insert(path, std::max(m_foldedBy.value(path, 0), seq));
                    result.scannedAt = m_index.clock().reference();
                    // With the dashboard off screen, results are held until holdRelease has passed
                    // since the last publish.
                    if (m_index.m_dashboardOnScreen
                        || IndexTiming::since(m_index.m_lastPublished) >= m_index.m_options.timing.holdRelease)
                        m_index.publish(std::move(result), applied);
                    else
                        m_index.hold(std::move(result), applied);
                    ok = true;
                }
                // Release the lock: the next waiting fold starts from what this one left.
                if (!m_foldWaiters.empty()) {
                    auto next = std::move(m_foldWaiters.front());
                    m_foldWaiters.pop_front();
                    m_index.m_mailbox->post(std::move(next));
                } else {
                    m_folding = false;
                }
                done(ok);
            });
    };
    // One fold at a time: two that copied the same snapshot would each lack the other's folders,
    // and the second to land would be rejected or lose the first.
    if (!m_folding) {
        m_folding = true;
        run();
    } else {
        m_foldWaiters.push_back(std::move(run));
    }
}

void ChangeFollower::forgetUnder(const std::function<bool(const QString&)>& gone)
{
    bool pendingChanged = false;
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (gone(*it)) {
            it = m_pending.erase(it);
            pendingChanged = true;
        } else {
            ++it;
        }
    }
    if (pendingChanged)
        Q_EMIT m_index.pendingDirectoriesChanged();
    // Both maps are cleaned, so a block that comes back is not held up by the time of an old
    // measurement.
    for (auto* map : {&m_collapsedQuiet, &m_collapsedMeasured}) {
        for (auto it = map->begin(); it != map->end();) {
            if (gone(it.key().path))
                it = map->erase(it);
            else
                ++it;
        }
    }
}

void ChangeFollower::forgetBlocks()
{
    m_collapsedQuiet.clear();
    m_collapsedMeasured.clear();
    m_collapsedTask->stop();
}

// ---------------------------------------------------------------------------------------------
// Lost events and root rescans

void ChangeFollower::noteLostEvents(const QStringList& paths)
{
    if (!m_index.indexingEnabled() || !m_index.m_options.followsFileEvents)
        return;
    const QList<IndexRoot> roots = m_index.scanRoots();
    const RootOwnership ownership(roots);
    for (const QString& path : paths) {
        // A path no root owns, such as one above them, does not tell where events were lost, so
        // all the scan roots are marked.
        if (const IndexRoot* owner = ownership.owner(IndexScope::normalise(path))) {
            m_rootsToRescan.insert(owner->path);
        } else {
            for (const IndexRoot& root : roots)
                m_rootsToRescan.insert(root.path);
        }
    }
    scheduleRootRescan(m_index.m_options.timing.lostFirst);
}

std::optional<ChangeFollower::Millis> ChangeFollower::rootRescanDueIn() const
{
    if (!m_rootRescanTask->isActive())
        return std::nullopt;
    return std::chrono::duration_cast<Millis>(m_rootRescanTask->remainingTimeAsDuration());
}

void ChangeFollower::scheduleRootRescan(Millis delay)
{
    if (m_rootsToRescan.isEmpty())
        return;
    // A delay already past becomes 0, since a QTimer interval must not be negative.
    m_rootRescanTask->start(int(std::max<Millis>(delay, 0ms).count()));
}

// Scans the marked roots whose last rescan is at least lostSpacing ago and sets the timer for the
// first of the others. During a scan the marks stay and the pass tries again after lostRetry.
void ChangeFollower::runRootRescans()
{
    if (m_rootsToRescan.isEmpty())
        return;
    const auto& timing = m_index.m_options.timing;
    if (m_index.m_isScanning) {
        scheduleRootRescan(timing.lostRetry);
        return;
    }
    const auto now = Clock::now();
    const QList<IndexRoot> roots = m_index.scanRoots();
    QList<IndexRoot> due;
    std::optional<Millis> shortest;
    QSet<QString> current;
    for (const IndexRoot& root : roots) {
        current.insert(root.path);
        if (!m_rootsToRescan.contains(root.path))
            continue;
        const auto last = m_lastRootRescan.constFind(root.path);
        if (last == m_lastRootRescan.cend() || now - last.value() >= timing.lostSpacing) {
            due.append(root);
        } else {
            // With a spacing of 60 s and a last rescan 45 s ago, the root waits another 15 s.
            const auto wait = std::chrono::duration_cast<Millis>(last.value() + timing.lostSpacing - now);
            if (!shortest || wait < *shortest)
                shortest = wait;
        }
    }
    // Marks of roots that are no longer scanned would never come due, so they are dropped.
    m_rootsToRescan.intersect(current);
    if (!due.isEmpty()) {
        for (const IndexRoot& root : std::as_const(due)) {
            // The mark goes before the scan starts, so events lost while it runs can set it again.
            m_rootsToRescan.remove(root.path);
            m_lastRootRescan.insert(root.path, now);
        }
        ++m_rootRescans;
        m_index.runScan(due, true);
    }
    // lostExtra puts the next look a little after the due time, so that the spacing has surely
    // passed by then.
    if (shortest)
        scheduleRootRescan(*shortest + timing.lostExtra);
}

// ---------------------------------------------------------------------------------------------
// The pass over blocks measured whole

void ChangeFollower::scheduleCollapsedPass()
{
    // Sets the timer for the block that is due first. With a quiet time of 30 s and a spacing of
    // 300 s, a block last changed at 100 s and measured at 50 s is due at 350 s, the later of 130
    // and 350.
    m_collapsedTask->stop();
    if (m_collapsedQuiet.isEmpty())
        return;
    const auto& t = m_index.m_options.timing;
    std::optional<Clock::time_point> earliest;
    for (auto it = m_collapsedQuiet.cbegin(); it != m_collapsedQuiet.cend(); ++it) {
        auto due = it.value() + t.collapsedQuiet;
        const auto measured = m_collapsedMeasured.constFind(it.key());
        if (measured != m_collapsedMeasured.cend())
            due = std::max(due, measured.value() + t.collapsedSpacing);
        if (!earliest || due < *earliest)
            earliest = due;
    }
    // A due time already past gives a negative delay; collapsedShortest is the least wait in any
    // case.
    const Millis delay = std::max<Millis>(
        std::chrono::duration_cast<Millis>(*earliest - Clock::now()), t.collapsedShortest);
    m_collapsedTask->start(int(delay.count()));
}

void ChangeFollower::runCollapsedPass()
{
    if (m_index.m_isScanning)
        return;   // the scan's end plans the pass again
    const auto now = Clock::now();
    const auto& t = m_index.m_options.timing;
    QSet<CollapsedRoot> due;
    for (auto it = m_collapsedQuiet.cbegin(); it != m_collapsedQuiet.cend(); ++it) {
        const auto measured = m_collapsedMeasured.constFind(it.key());
        // The same two conditions as in scheduleCollapsedPass, and they must stay in step: if the
        // timer came due by a looser rule, the pass would find nothing and plan itself again and
        // again.
        if (now - it.value() >= t.collapsedQuiet
            && (measured == m_collapsedMeasured.cend() || now - measured.value() >= t.collapsedSpacing))
            due.insert(it.key());
    }
    if (due.isEmpty()) {
        scheduleCollapsedPass();
        return;
    }
    for (const CollapsedRoot& block : std::as_const(due)) {
        // Taken out before the measuring starts, so a change that arrives meanwhile enters the
        // block again and leads to another pass.
        m_collapsedQuiet.remove(block);
        m_collapsedMeasured.insert(block, now);
    }
    const quint64 sequence = nextRefreshSequence();
    const QList<IndexRoot> roots = m_index.roots();
    const IncrementalScanner::Records previous = m_index.working().directories;
    Mailbox::runThenPost<IncrementalScanner::Measured>(
        m_index.m_pool, m_index.m_mailbox,
        [due, roots, previous, wall = m_index.clock()] {
            return IncrementalScanner::remeasure(due, ScanContext::current(roots, wall), previous);
        },
        [this, due, sequence](IncrementalScanner::Measured result) {
            fold(
                std::move(result),
                [this, due](bool applied) {
                    // The block starts a new quiet time, and its measuring time is removed because
                    // that result never reached the snapshot; otherwise the spacing would delay
                    // the retry.
                    if (!applied) {
                        const auto later = Clock::now();
                        for (const CollapsedRoot& block : due) {
                            m_collapsedQuiet.insert(block, later);
                            m_collapsedMeasured.remove(block);
                        }
                    }
                    // Plans for the blocks still waiting, whether or not this fold was applied.
                    scheduleCollapsedPass();
                },
                sequence);
        });
}

} // namespace qm
