// The browser's filter, sort and deep search: the shown rows arranged from the listing (at once for
// a small one, on the pool after a short delay for a large one, a stale order never applied), and
// the search below the shown folder. Main thread; the arrangement and the search walk run on the
// pool, and a folder the walk cannot read is skipped.
#include "Core/Browser/Browser.h"

#include "Core/Browser/FolderMeasure.h"
#include "Core/Browser/ObservedValue.h"
#include "Core/Browser/TextFolding.h"
#include "Platform/Mailbox.h"
#include "Platform/WorkPool.h"

#include <QThreadPool>

namespace qm {

// ---------------------------------------------------------------- filtering and sorting

void Browser::setQuery(const QString& query)
{
    if (m_query == query)
        return;
    m_query = query;
    Q_EMIT queryChanged();
    if (query.isEmpty()) {
        cancelDeepSearch();
        if (m_deepResults)
            setDeepResults(std::nullopt);
    }
    if (query.isEmpty() || m_settingsSource().searchWhileTyping)
        rebuildVisible();
}

void Browser::setSort(SortField sort)
{
    if (storeObserved(this, m_sort, sort, &Browser::sortChanged))
        rebuildVisible();
}

void Browser::setAscending(bool ascending)
{
    if (storeObserved(this, m_ascending, ascending, &Browser::ascendingChanged))
        rebuildVisible();
}

void Browser::setShowHidden(bool show)
{
    if (storeObserved(this, m_showHidden, show, &Browser::showHiddenChanged))
        rebuildVisible();
}

void Browser::followHiddenSetting()
{
    // A Ctrl+H choice holds until the setting itself changes; then the setting wins, at once.
    const bool setting = m_settingsSource().showHiddenFiles;
    if (setting == m_hiddenSetting)
        return;
    m_hiddenSetting = setting;
    setShowHidden(setting);
}

void Browser::setKindFilter(const std::optional<FileKind>& kind)
{
    if (storeObserved(this, m_kindFilter, kind, &Browser::kindFilterChanged))
        rebuildVisible();
}

Arrangement Browser::currentArrangement() const
{
    Arrangement plan;
    plan.query = TextFolding::fold(TextFolding::trimmedSpaces(m_query));
    // Deep results hold what the walk was told to find ("Search hidden files"): none is hidden again.
    plan.showHidden = m_showHidden || m_deepResults.has_value();
    plan.kindFilter = m_kindFilter;
    plan.sort = m_sort;
    plan.ascending = m_ascending;
    plan.isDeep = m_deepResults.has_value();
    return plan;
}

void Browser::rebuildVisible()
{
    ++m_arrangeGeneration;
    if (m_arrangeStale)
        m_arrangeStale->cancel(); // its generation has passed: its result would be dropped unseen
    m_arrangeTask.stop();
    const QList<FileItem>& source = m_deepResults ? *m_deepResults : m_items;
    const Arrangement plan = currentArrangement();
    if (source.size() <= syncArrangeLimit) {
        m_arrangeSource.clear();
        m_arrangeDeferred = false;
        adopt(Arranging::arrange(source, plan));
        return;
    }
    // Large sources wait a moment so that a burst of batches or changes costs one arrangement.
    m_arrangeSource = m_deepResults ? QList<QList<FileItem>>{*m_deepResults} : itemParts();
    m_arrangePlan = plan;
    m_arrangeTask.start();
}

void Browser::arrangeInBackground()
{
    if (m_arrangeInFlight) {
        // One arrangement at a time: the newest request runs when the current one returns, and
        // requests made meanwhile collapse into it.
        m_arrangeDeferred = true;
        return;
    }
    m_arrangeInFlight = true;
    m_arrangeDeferred = false;
    const quint64 generation = m_arrangeGeneration;
    QList<QList<FileItem>> source = std::exchange(m_arrangeSource, {});
    const Arrangement plan = m_arrangePlan;
    const CancelToken stale = makeCancelToken();
    m_arrangeStale = stale;
    Mailbox::runThenPost<Arranged>(
        workPool(), m_mailbox,
        [source = std::move(source), plan, stale] { return Arranging::arrange(source, plan, stale.get()); },
        [this, generation, stale](Arranged arranged) {
            m_arrangeInFlight = false;
            if (m_arrangeStale == stale)
                m_arrangeStale.reset();
            if (generation == m_arrangeGeneration && !stale->isCancelled()) {
                if (!m_deepResults)
                    foldPatches(arranged);
                adopt(std::move(arranged));
            } // otherwise a newer request has been made since: a stale order is never applied
            if (m_arrangeDeferred && !m_arrangeTask.isActive())
                arrangeInBackground();
        });
}

void Browser::adopt(Arranged arranged)
{
    ++m_adoptions;
    // Every field of the arrangement first, then the signals: a listener of any of them (the details
    // reading the selected row) finds the rows, their index and the figures of one arrangement.
    const bool newRows = assignChanged(m_visibleItems, std::move(arranged.rows));
    m_visibleIndex = std::move(arranged.index);
    const bool newCount = assignChanged(m_visibleCount, int(m_visibleItems.size()));
    const bool newStats = assignChanged(m_stats, arranged.stats);
    m_audioQueue = std::move(arranged.audio);
    m_audioQueueIndex.clear();
    for (int i = int(m_audioQueue.size()) - 1; i >= 0; --i)
        m_audioQueueIndex.insert(m_audioQueue[i].path, i);
    const bool newAudio = assignChanged(m_hasAudio, !m_audioQueue.isEmpty());
    const bool newCovers = assignChanged(m_coverCandidates, std::move(arranged.covers));
    if (newRows)
        Q_EMIT visibleItemsChanged();
    if (newCount)
        Q_EMIT visibleCountChanged();
    if (newStats)
        Q_EMIT statsChanged();
    if (newAudio)
        Q_EMIT hasAudioChanged();
    if (newCovers)
        Q_EMIT coverCandidatesChanged();
}

void Browser::scheduleResort()
{
    m_resortTask.start();
}

// ---------------------------------------------------------------- deep search

void Browser::setDeepResults(const std::optional<QList<FileItem>>& results)
{
    if (!assignChanged(m_deepResults, results)) {
        rebuildVisible();
        return;
    }
    // The index before the signal, so that a listener finds the results and their index agreeing.
    m_deepIndex.clear();
    if (m_deepResults) {
        for (int i = int(m_deepResults->size()) - 1; i >= 0; --i)
            m_deepIndex.insert((*m_deepResults)[i].path, i);
    }
    Q_EMIT deepResultsChanged();
    rebuildVisible();
    // Found items the new results leave out leave the selection (the folder's own rows stay).
    keepSelectionListed();
}

void Browser::cancelDeepSearch()
{
    if (m_deepSearchTask) {
        m_deepSearchTask->cancel();
        m_deepSearchTask.reset();
    }
    storeObserved(this, m_isSearchingDeep, false, &Browser::isSearchingDeepChanged);
}

void Browser::clearSearch()
{
    cancelDeepSearch();
    setDeepResults(std::nullopt);
    setQuery(QString());
}

void Browser::runDeepSearch()
{
    const QString term = TextFolding::trimmedSpaces(m_query);
    if (!TextFolding::searchesBelow(term)) {
        cancelDeepSearch();
        setDeepResults(std::nullopt);
        return;
    }
    const QString root = m_location;
    const BrowserSettings settings = m_settingsSource();
    const int limit = qBound(100, settings.deepSearchLimit, 50'000);
    const bool includeHidden = settings.searchHiddenFiles;

    if (m_deepSearchTask)
        m_deepSearchTask->cancel();
    storeObserved(this, m_isSearchingDeep, true, &Browser::isSearchingDeepChanged);
    const CancelToken cancel = makeCancelToken();
    m_deepSearchTask = cancel;
    const quint64 run = ++m_deepSearchRun;
    Mailbox::runThenPost<QList<FileItem>>(
        workPool(), m_mailbox,
        [term, root, limit, includeHidden, cancel] {
            return FolderMeasure::search(root, TextFolding::fold(term), limit, includeHidden, cancel);
        },
        [this, root, cancel, run](QList<FileItem> found) {
            if (cancel->isCancelled() || run != m_deepSearchRun)
                return;
            if (m_location != root)
                return; // the window moved on while the walk ran
            setDeepResults(found);
            storeObserved(this, m_isSearchingDeep, false, &Browser::isSearchingDeepChanged);
        });
}

} // namespace qm
