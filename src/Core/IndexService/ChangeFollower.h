#pragma once

// The storage index's change following: watches the scanned roots (FileEvents), turns raw changed
// paths into folders to refresh, gathers them for a settle time (and a spacing between refreshes),
// measures them again off the main thread (IncrementalScanner) and folds the measured records into
// the working snapshot, one fold at a time and in request order. Lost events rescan their root (at
// most once per spacing); blocks measured whole are measured again once quiet.
//
// Part of StorageIndex, which owns it and whose state it reads and publishes to; main thread only.
// Work off the main thread runs on the index's pool and comes back through its mailbox, so nothing
// lands once the index is gone. A fold overtaken by a scan or a clear is not applied (its `done`
// hears false) and its folders wait for the next refresh.

#include "Core/Index/FolderNames.h"
#include "Core/IndexService/IncrementalScanner.h"
#include "Core/IndexService/IndexTiming.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace qm {

class FileEvents;
class StorageIndex;

class ChangeFollower {
public:
    using Clock = IndexTiming::Clock;
    using Millis = IndexTiming::Millis;

    explicit ChangeFollower(StorageIndex& index);
    ~ChangeFollower();

    // Watches the index's scan roots (again when they changed, or always after restart()).
    void startWatching();
    void restartWatching();
    void stopWatching();
    const FileEvents* watcher() const { return m_watcher.get(); }
    // While the first index is coming, the watches come from its walk: the feed of the stream that
    // waits for it (empty when none waits), and the end of that walk (`whole`: not cancelled).
    FolderWatchFeed watchFeed();
    void watchFeedEnded(bool whole);
    const QStringList& watchedPaths() const { return m_watchedPaths; }

    // Raw changed paths from the file events or the notifications.
    void enqueue(const QStringList& paths);
    void noteLostEvents(const QStringList& paths);

    // The folders waiting for a refresh.
    const QSet<QString>& pending() const { return m_pending; }
    QSet<QString> takePending();
    void addPending(const QSet<QString>& folders);
    bool isRefreshPending() const;
    void schedulePendingRefresh();

    quint64 nextRefreshSequence() { return ++m_refreshSequence; }
    void refreshChanged(const QSet<QString>& folders, std::function<void()> done = {});
    void fold(IncrementalScanner::Measured measured, std::function<void(bool applied)> done,
              std::optional<quint64> sequence = std::nullopt);
    bool isFolding() const { return m_folding; }
    // A new snapshot replaced the working one: earlier folds no longer order anything.
    void forgetFolds() { m_foldedBy.clear(); }

    // Drops the pending folders and quiet blocks that `gone` covers (their volume went away).
    void forgetUnder(const std::function<bool(const QString&)>& gone);
    // The index was cleared: no block is waiting to be measured again.
    void forgetBlocks();

    int rootRescanCount() const { return m_rootRescans; }
    const QSet<QString>& rootsToRescan() const { return m_rootsToRescan; }
    // How long until the roots waiting for a rescan are looked at again; none when nothing waits.
    std::optional<Millis> rootRescanDueIn() const;
    const QHash<CollapsedRoot, Clock::time_point>& collapsedQuiet() const { return m_collapsedQuiet; }
    void scheduleCollapsedPass();

private:
    void firePendingRefresh();
    void scheduleRootRescan(Millis delay);
    void runRootRescans();
    void runCollapsedPass();

    StorageIndex& m_index;

    std::unique_ptr<FileEvents> m_watcher;
    QStringList m_watchedPaths;
    QSet<QString> m_pending;
    QTimer* m_refreshTask = nullptr;
    bool m_refreshSpacing = false;   // the refresh task waits out the spacing, not the settle time
    std::optional<Clock::time_point> m_lastRefresh;
    quint64 m_refreshSequence = 0;
    QHash<QString, quint64> m_foldedBy;   // folder -> sequence of the newest refresh folded for it
    bool m_folding = false;
    std::deque<std::function<void()>> m_foldWaiters;

    QSet<QString> m_rootsToRescan;
    QHash<QString, Clock::time_point> m_lastRootRescan;
    QTimer* m_rootRescanTask = nullptr;
    int m_rootRescans = 0;
    QHash<CollapsedRoot, Clock::time_point> m_collapsedQuiet;
    QHash<CollapsedRoot, Clock::time_point> m_collapsedMeasured;
    QTimer* m_collapsedTask = nullptr;
};

} // namespace qm
