/*
 * Narrows the candidate files to those that share a size, has them compared on a detached thread
 * and publishes the resulting groups. scan() first clears the previous result, then starts the
 * thread; what the thread posts arrives in applyProgress() and finish(), which drop anything whose
 * run number no longer equals m_generation. The small setters at the end emit only when a value
 * really changes, so the steps can set state freely. Settings, clock, comparison and outside
 * listeners are reached through the Environment, and after a result the review is told first, then
 * the coordinator, then the notice goes out.
 */
#include "Core/Duplicates/DuplicateScanner.h"

#include "Core/Alerts/FileAlerts.h"
#include "Core/Alerts/JobAlerts.h"
#include "Core/Duplicates/DuplicateCoordinator.h"
#include "Core/Duplicates/DuplicateReview.h"
#include "Core/Index/StorageScanner.h"
#include "Core/Settings/AppSettings.h"
#include "Core/Time/WallClock.h"
#include "Platform/BackgroundWork.h"
#include "Platform/Mailbox.h"

#include <QHash>

#include <algorithm>
#include <atomic>
#include <thread>

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace qm {

namespace {

// Atomic because the detached scan threads lower it while the main thread may read it.
std::atomic<int> g_threadsAlive{0};
DuplicateScanner* g_duplicateScanner = nullptr;

// The scan thread's place below interactive work: idle I/O class, and the background threads' nice.
// Failures are ignored (a container may refuse them); the scan then just competes as any thread does.
void lowerScanThread()
{
    pthread_setname_np(pthread_self(), DuplicateScanner::threadName);
    constexpr int ioprioWhoProcess = 1;    // IOPRIO_WHO_PROCESS: with 0, the calling thread
    constexpr int ioprioClassIdle = 3;     // IOPRIO_CLASS_IDLE
    // The I/O class sits above 13 bits of priority level, so idle is passed as 3 << 13 = 24576,
    // with level 0.
    constexpr int ioprioClassShift = 13;
    ::syscall(SYS_ioprio_set, ioprioWhoProcess, 0, ioprioClassIdle << ioprioClassShift);
    BackgroundWork::lowerThisThread();
}

} // namespace

DuplicateScanner::Environment DuplicateScanner::Environment::standard()
{
    // Each entry is a function and not a stored value, so every scan reads the settings as they
    // are when it starts.
    Environment env;
    env.excludedFolders = [] { return AppSettings::shared().duplicateExcludedFolders(); };
    env.excludedExtensions = [] { return AppSettings::shared().duplicateExcludedExtensions(); };
    env.floor = [] { return StorageScanner::storedDuplicateCandidateSize(); };
    env.now = [] { return WallClock{}.reference(); };
    env.resolve = [](const QList<FileEntry>& files, const ContentMatcher::Report& report, const CancelToken& cancel) {
        return ContentMatcher::resolve(files, report, cancel);
    };
    env.syncReview = [] { DuplicateReview::shared().sync(false); };
    env.resultsChanged = [] { DuplicateCoordinator::resultsChanged(); };
    env.scanEnded = [](qint64 groups, qint64 reclaimable) {
        // The duplicates-grew check reads the figure before the scan's own notice goes out.
        FileAlerts::duplicatesMeasured(reclaimable);
        JobAlerts::duplicateScanEnded(groups, reclaimable);
    };
    return env;
}

DuplicateScanner::DuplicateScanner(Environment environment, QObject* parent)
    : QObject(parent), m_env(std::move(environment)), m_mailbox(std::make_shared<Mailbox>(this))
{
    // Read here as well as in scan(), so that scannedFloor() has a figure before the first run.
    m_scannedFloor = m_env.floor ? m_env.floor() : 0;
}

DuplicateScanner::~DuplicateScanner()
{
    // Closed before the token is cancelled. Nothing waits for the detached thread here; it ends by
    // itself once it notices the token.
    m_mailbox->close();
    if (m_thread)
        m_thread->cancel();
}

DuplicateScanner& DuplicateScanner::shared()
{
    if (!g_duplicateScanner)
        g_duplicateScanner = new DuplicateScanner();
    return *g_duplicateScanner;
}

DuplicateScanner* DuplicateScanner::existing() { return g_duplicateScanner; }

void DuplicateScanner::resetShared()
{
    // The pointer is emptied before the destructor runs, so existing() already answers null during
    // the teardown.
    delete std::exchange(g_duplicateScanner, nullptr);
}

int DuplicateScanner::threadsAlive() { return g_threadsAlive.load(); }

void DuplicateScanner::scan(const QList<FileEntry>& candidates)
{
    // A scan asked for during a run is ignored, not queued; restarting takes a cancel() first.
    if (m_isRunning)
        return;
    const QList<FileEntry> kept = ContentMatcher::filtered(
        candidates, m_env.excludedFolders ? m_env.excludedFolders() : QStringList(),
        m_env.excludedExtensions ? m_env.excludedExtensions() : QStringList());
    const qint64 run = ++m_generation;
    m_scannedFloor = m_env.floor ? m_env.floor() : 0;
    // Counts the files left after the exclusions, before the floor and the shared-size test;
    // m_totalCandidates below counts what passes those too.
    m_scannedFiles = kept.size();

    // Files the index listed under an older, lower floor are not this run's business.
    QHash<qint64, QList<FileEntry>> bySize;
    // Keeps the sizes in the order they first appear, since a QHash has no dependable order. Files
    // of 500, 300 and 500 bytes give the sizes 500, 300; the lone 300 is then dropped and the list
    // holds the two 500-byte files.
    QList<qint64> sizes;
    for (const FileEntry& entry : kept) {
        if (entry.bytes < m_scannedFloor)
            continue;
        auto it = bySize.find(entry.bytes);
        if (it == bySize.end()) {
            sizes.append(entry.bytes);
            it = bySize.insert(entry.bytes, {});
        }
        it->append(entry);
    }
    QList<FileEntry> list;
    for (const qint64 size : sizes) {
        if (bySize[size].size() >= 2)
            list.append(bySize[size]);
    }
    m_totalCandidates = list.size();
    Q_EMIT figuresChanged();

    // The old result goes before the new run shows itself, so groups of one run never stand beside
    // the progress of another.
    setGroups({});
    setFinishedAt(std::nullopt);
    DuplicateProgress start;
    start.stage = DuplicateProgress::Stage::sampling;
    start.total = m_totalCandidates;
    setProgress(start);
    m_startedAt = m_env.now();

    // With nothing to compare, the run finishes on the spot with an empty result: no thread
    // starts, isRunning never turns true and scanEnded is not called.
    if (list.isEmpty()) {
        setFinishedAt(m_env.now());
        m_lastDuration = 0;
        Q_EMIT figuresChanged();
        if (m_env.syncReview)
            m_env.syncReview();
        if (m_env.resultsChanged)
            m_env.resultsChanged();
        return;
    }
    setRunning(true);
    if (m_env.resultsChanged)
        m_env.resultsChanged();

    CancelToken token = makeCancelToken();
    m_thread = token;
    std::weak_ptr<Mailbox> mailbox = m_mailbox;
    Resolve resolve = m_env.resolve;
    // Raised before the thread exists, so threadsAlive() counts it from the start.
    ++g_threadsAlive;
    // The thread holds the mailbox weakly: a scanner that is gone receives nothing. A posted job runs
    // with the scanner as its context, so it is dropped with it.
    std::thread([this, list = std::move(list), token, mailbox, resolve = std::move(resolve), run] {
        lowerScanThread();
        const ContentMatcher::Report report = [this, &mailbox, run](const DuplicateProgress& progress) {
            if (auto box = mailbox.lock())
                box->post([this, progress, run] { applyProgress(progress, run); });
        };
        QList<DuplicateGroup> groups = resolve(list, report, token);
        // Saves a stopped run from posting at all. A run cancelled just after this test still
        // posts, and finish() then drops it by its run number.
        if (!token->isCancelled()) {
            if (auto box = mailbox.lock())
                box->post([this, groups = std::move(groups), run]() mutable { finish(std::move(groups), run); });
        }
        --g_threadsAlive;
    }).detach();
}

void DuplicateScanner::applyProgress(const DuplicateProgress& progress, qint64 run)
{
    if (run != m_generation || !m_isRunning)
        return;
    setProgress(progress);
}

void DuplicateScanner::finish(QList<DuplicateGroup> groups, qint64 run)
{
    if (run != m_generation)
        return;
    // Largest gain first. The sort is stable, so groups with equal gain keep the order resolve
    // gave them: 10, 40, 10 becomes 40, 10, 10 with the first 10 still ahead.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const DuplicateGroup& a, const DuplicateGroup& b) { return a.reclaimable() > b.reclaimable(); });
    qint64 reclaimable = 0;
    for (const DuplicateGroup& g : groups)
        reclaimable += g.reclaimable();
    const qint64 count = groups.size();
    setGroups(std::move(groups));
    DuplicateProgress last = m_progress;
    // The last report may lag behind the end of the work, so the bar is set to full here.
    last.done = last.total;
    last.currentName.reset();
    last.groupsFound = count;
    setProgress(last);
    const Instant now = m_env.now();
    setFinishedAt(now);
    // The wall clock can be set back during a run: a start at 100 and an end at 95 give 0, not -5.
    m_lastDuration = m_startedAt ? std::max(0.0, now - *m_startedAt) : 0.0;
    Q_EMIT figuresChanged();
    m_thread.reset();
    setRunning(false);
    if (m_env.syncReview)
        m_env.syncReview();
    if (m_env.resultsChanged)
        m_env.resultsChanged();
    if (m_env.scanEnded)
        m_env.scanEnded(count, reclaimable);
}

void DuplicateScanner::cancel()
{
    // Advanced first, so progress or a result already waiting in the mailbox is stale by the time
    // it is delivered.
    ++m_generation;
    if (m_thread)
        std::exchange(m_thread, nullptr)->cancel();
    setRunning(false);
    // This also discards the result of a run that had already finished, not just that of one in
    // progress.
    setFinishedAt(std::nullopt);
    setGroups({});
    setProgress(DuplicateProgress{});
    if (m_env.resultsChanged)
        m_env.resultsChanged();
}

void DuplicateScanner::setRunning(bool on)
{
    if (m_isRunning == on)
        return;
    m_isRunning = on;
    Q_EMIT isRunningChanged();
}

void DuplicateScanner::setGroups(QList<DuplicateGroup> groups)
{
    if (m_groups == groups)
        return;
    m_groups = std::move(groups);
    Q_EMIT groupsChanged();
}

void DuplicateScanner::setProgress(const DuplicateProgress& progress)
{
    if (m_progress == progress)
        return;
    m_progress = progress;
    Q_EMIT progressChanged();
}

void DuplicateScanner::setFinishedAt(std::optional<Instant> at)
{
    if (m_finishedAt == at)
        return;
    m_finishedAt = at;
    Q_EMIT finishedAtChanged();
}

} // namespace qm

#include "moc_DuplicateScanner.cpp"
