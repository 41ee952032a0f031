// The browser's item counts: the entries of each listed folder and the size of each package,
// measured one at a time on the pool after a listing ends, and the media facts the probes report;
// all are gathered and patched into the rows at most every countFlushPeriodMs. Main thread; a
// measurement that cannot read its folder leaves the row's figure unknown.
#include "Core/Browser/Browser.h"

#include "Core/Browser/BrowserRuns.h"
#include "Core/Browser/FolderMeasure.h"
#include "Platform/Mailbox.h"
#include "Platform/WorkPool.h"

#include <QThreadPool>

namespace qm {

// ---------------------------------------------------------------- item counts

void Browser::startCounting()
{
    m_countTask.reset(); // a running measurement finishes on its own; its result is dropped
    m_pendingCounts.clear();
    m_pendingSizes.clear();
    m_pendingMedia.clear();

    const int folderCap = qMax(0, m_settingsSource().folderCountLimit);
    auto run = std::make_unique<CountRun>();
    for (const FileItem& item : std::as_const(m_items)) {
        if (item.isDirectory && run->folders.size() < folderCap)
            run->folders.append(item.path);
        else if (item.isPackage && run->packages.size() < packageCap)
            run->packages.append(item.path);
    }
    if (run->folders.isEmpty() && run->packages.isEmpty())
        return;
    run->id = ++m_countRuns;
    run->location = m_location;
    m_countTask = std::move(run);
    countNext(m_countRuns);
}

void Browser::countNext(quint64 runId)
{
    if (!m_countTask || m_countTask->id != runId)
        return;
    CountRun& run = *m_countTask;
    const int total = int(run.folders.size() + run.packages.size());
    if (run.next >= total) {
        const bool current = m_location == run.location;
        m_countTask.reset();
        if (current)
            flushCounts();
        return;
    }
    const bool isPackage = run.next >= run.folders.size();
    const QString path = isPackage ? run.packages[run.next - run.folders.size()] : run.folders[run.next];
    Mailbox::runThenPost<std::optional<qint64>>(
        workPool(), m_mailbox,
        [path, isPackage]() -> std::optional<qint64> {
            if (isPackage)
                return FolderMeasure::directorySize(path, FolderMeasure::packageEntryLimit);
            if (auto count = FolderMeasure::countEntries(path))
                return *count;
            return std::nullopt;
        },
        [this, runId, path, isPackage](std::optional<qint64> value) { onCountResult(runId, path, isPackage, value); });
}

void Browser::onCountResult(quint64 runId, const QString& id, bool isPackage, std::optional<qint64> value)
{
    if (!m_countTask || m_countTask->id != runId)
        return;
    if (m_location != m_countTask->location) {
        m_countTask.reset();
        return;
    }
    if (value) {
        if (isPackage)
            m_pendingSizes.insert(id, *value);
        else
            m_pendingCounts.insert(id, *value);
    }
    if (flushDue())
        flushCounts();
    ++m_countTask->next;
    if (isPackage)
        countNext(runId);
    else
        QTimer::singleShot(0, this, [this, runId] { countNext(runId); }); // let other main-thread work in
}

bool Browser::flushDue() const
{
    return !m_lastCountFlush
        || std::chrono::steady_clock::now() - *m_lastCountFlush >= std::chrono::milliseconds(countFlushPeriodMs);
}

void Browser::flushCounts()
{
    m_lastCountFlush = std::chrono::steady_clock::now();
    if (m_pendingCounts.isEmpty() && m_pendingSizes.isEmpty() && m_pendingMedia.isEmpty())
        return;
    const QHash<QString, qint64> counts = std::exchange(m_pendingCounts, {});
    const QHash<QString, qint64> sizes = std::exchange(m_pendingSizes, {});
    const QHash<QString, MediaInfo> media = std::exchange(m_pendingMedia, {});

    if (!counts.isEmpty() || !sizes.isEmpty())
        itemsPatched(); // before writing, so that the parts do not make the writes copy `items`
    // Records, rows and figures are all patched before any signal: a listener of one finds the
    // others current.
    bool itemsTouched = false;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (const auto at = m_itemIndex.constFind(it.key()); at != m_itemIndex.constEnd()) {
            m_items[*at].childCount = it.value();
            itemsTouched = true;
        }
    }
    for (auto it = sizes.cbegin(); it != sizes.cend(); ++it) {
        const auto at = m_itemIndex.constFind(it.key());
        if (at == m_itemIndex.constEnd() || *at < 0 || *at >= m_items.size())
            continue;
        m_items[*at].size = it.value();
        itemsTouched = true;
    }

    bool rowsTouched = false;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (const auto at = m_visibleIndex.constFind(it.key()); at != m_visibleIndex.constEnd()) {
            m_visibleItems[*at].childCount = it.value();
            rowsTouched = true;
        }
    }
    // The header's bytes are the shown rows' (a hidden or filtered-out record's size is not among them).
    qint64 delta = 0;
    for (auto it = sizes.cbegin(); it != sizes.cend(); ++it) {
        if (const auto at = m_visibleIndex.constFind(it.key()); at != m_visibleIndex.constEnd()) {
            if (!m_visibleItems[*at].isDirectory)
                delta += it.value() - m_visibleItems[*at].size;
            m_visibleItems[*at].size = it.value();
            rowsTouched = true;
        }
    }
    for (auto it = media.cbegin(); it != media.cend(); ++it) {
        if (const auto at = m_visibleIndex.constFind(it.key()); at != m_visibleIndex.constEnd()) {
            m_visibleItems[*at].media = it.value();
            rowsTouched = true;
        }
    }
    m_stats.totalBytes += delta;
    if (itemsTouched)
        Q_EMIT itemsChanged();
    if (rowsTouched)
        Q_EMIT visibleItemsChanged();
    if (delta != 0)
        Q_EMIT statsChanged();
    if (m_sort == SortField::size && !sizes.isEmpty())
        scheduleResort();
}

void Browser::scheduleTrailingFlush()
{
    m_trailingFlush.start();
}

void Browser::applyMedia(const QString& id, const MediaInfo& media)
{
    // Every copy of the record first, then the signals.
    const auto item = m_itemIndex.constFind(id);
    const bool inItems = item != m_itemIndex.constEnd();
    if (inItems) {
        itemsPatched();
        m_items[*item].media = media;
    }
    const auto deep = m_deepResults ? m_deepIndex.constFind(id) : m_deepIndex.constEnd();
    const bool inDeep = deep != m_deepIndex.constEnd();
    if (inDeep)
        (*m_deepResults)[*deep].media = media;
    if (const auto at = m_audioQueueIndex.constFind(id); at != m_audioQueueIndex.constEnd())
        m_audioQueue[*at].media = media;
    if (inItems)
        Q_EMIT itemsChanged();
    if (inDeep)
        Q_EMIT deepResultsChanged();
    m_pendingMedia.insert(id, media);
    if (flushDue())
        flushCounts();
    scheduleTrailingFlush();
    if (m_sort == SortField::duration || m_sort == SortField::bpm)
        scheduleResort();
}

} // namespace qm
