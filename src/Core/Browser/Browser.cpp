/*
 * Holds the state of one browser: the shown folder or other pane, its records, the selection, the
 * filters and the back and forward history, with signals for what changes. Navigation has two
 * halves: showFolder() switches the state, then load() starts a numbered run that reads the folder
 * on a worker thread. Batches return through the mailbox, wait in the run's queue and are taken in
 * order by pumpListing(), which fills m_items and has the visible rows rebuilt. An empty event
 * ends the run, and endListing() then settles the selection. reload() brings the view up to date
 * after a file operation, by dropping records or by listing again.
 */
#include "Core/Browser/Browser.h"

#include "Core/Browser/BrowserRuns.h"
#include "Core/Browser/ObservedValue.h"
#include "Platform/Mailbox.h"
#include "Platform/WorkPool.h"
#include "Platform/Defaults.h"
#include "Platform/FileEvents.h"

#include <QDir>
#include <QFileInfo>
#include <QThreadPool>

namespace qm {

namespace {

// Symbolic links resolved; a path that does not exist (yet) is only made absolute and clean.
QString resolvePath(const QString& path)
{
    const QString absolute = QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
    // canonicalFilePath() returns an empty string for a path that does not exist, hence the
    // fallback below.
    const QString canonical = QFileInfo(absolute).canonicalFilePath();
    return canonical.isEmpty() ? absolute : canonical;
}

// The root is its own parent, which is how goUp() and the callers' loops know to stop. "/a/b"
// gives "/a"; "/a" has its slash at 0 and gives "/", as does a name without a slash.
QString parentOf(const QString& path)
{
    if (path == QLatin1String("/"))
        return path;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

QString lastComponentOf(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// Canonical path of an item: its folder resolved, its own name kept (a link is not followed).
QString canonicalItemPath(const QString& path, QHash<QString, QString>* memo = nullptr)
{
    const QString parent = parentOf(path);
    QString folder;
    // The memo maps a parent as written to its resolved folder, so many items of one folder cost a
    // single resolution.
    if (memo && memo->contains(parent)) {
        folder = memo->value(parent);
    } else {
        folder = resolvePath(parent);
        if (memo)
            memo->insert(parent, folder);
    }
    return FolderReader::join(folder, lastComponentOf(path));
}

} // namespace

Browser::Browser(std::optional<QString> startLocation, BrowserSettingsSource settings, BrowserServices services,
                 QObject* parent)
    : QObject(parent)
    , m_settingsSource(settings ? std::move(settings) : BrowserSettingsSource([] { return BrowserSettings{}; }))
    , m_services(std::move(services))
    , m_mailbox(std::make_shared<Mailbox>(this))
{
    m_arrangeTask.setSingleShot(true);
    m_arrangeTask.setInterval(arrangeDelayMs);
    connect(&m_arrangeTask, &QTimer::timeout, this, &Browser::arrangeInBackground);
    m_resortTask.setSingleShot(true);
    m_resortTask.setInterval(resortDelayMs);
    connect(&m_resortTask, &QTimer::timeout, this, &Browser::rebuildVisible);
    m_trailingFlush.setSingleShot(true);
    m_trailingFlush.setInterval(trailingFlushDelayMs);
    connect(&m_trailingFlush, &QTimer::timeout, this, &Browser::flushCounts);

    const BrowserSettings s = m_settingsSource();
    const bool given = startLocation.has_value();
    // A location passed in wins, then the startup setting, then the home folder.
    const QString start = given ? *startLocation : s.startupLocation.isEmpty() ? QDir::homePath() : s.startupLocation;
    m_sort = s.defaultSort;
    m_ascending = s.defaultAscending;
    m_showHidden = s.showHiddenFiles;
    m_hiddenSetting = s.showHiddenFiles;
    m_viewMode = s.defaultViewMode;
    m_location = start;

    loadPlaces();
    showFolder(start, true);
    // The first folder is listed by listFirstFolder(), which the program calls as it launches, after
    // a folder asked for at launch has replaced it (then only that one is listed); else once the
    // event loop runs.
    m_mailbox->post([this] { listFirstFolder(); });
    // Comes after showFolder(), which puts up the folder pane. The folder is thus the first stop
    // in the history and the dashboard the second, so Back leads from the dashboard to the folder.
    if (!given && s.openDashboardOnLaunch)
        setPane(PaneContent::dashboard());
    watchRelocations();
    // The first library places are listed ahead of use, quietly, once the window has settled.
    QStringList first;
    for (const Place& place : std::as_const(m_library).mid(0, 8))
        first.append(place.url);
    prewarm(first, 0, std::chrono::seconds(2));
}

Browser::~Browser()
{
    // Workers hand back callbacks that hold a bare pointer to this object, so their way in is
    // closed before the work itself is cancelled.
    m_mailbox->close();
    if (m_arrangeStale)
        m_arrangeStale->cancel();
    if (m_loadTask)
        m_loadTask->cancel->cancel();
    if (m_deepSearchTask)
        m_deepSearchTask->cancel();
    for (const CancelToken& token : {m_warmTask, m_openingWarm, m_speculation})
        if (token)
            token->cancel();
}
// ---------------------------------------------------------------- state, navigation and history

void Browser::setViewMode(ViewMode mode) { storeObserved(this, m_viewMode, mode, &Browser::viewModeChanged); }
// Each derived signal goes out only when its own value changed, and after m_pane is set, so a
// listener reads the new state.
void Browser::setPane(const PaneContent& pane)
{
    const PaneContent old = m_pane;
    if (old == pane)
        return;
    // canReceiveFiles() is asked before and after the switch, so the old answer must be taken
    // before m_pane changes.
    const bool couldReceive = canReceiveFiles();
    m_pane = pane;
    Q_EMIT paneChanged();
    if (old.isStorage() != pane.isStorage())
        Q_EMIT showStorageChanged();
    if ((old.kind == PaneContent::Kind::duplicates) != (pane.kind == PaneContent::Kind::duplicates))
        Q_EMIT showDuplicatesChanged();
    if ((old.kind == PaneContent::Kind::favorites) != (pane.kind == PaneContent::Kind::favorites))
        Q_EMIT isFavoritesViewChanged();
    if (old.collection != pane.collection)
        Q_EMIT activeCollectionChanged();
    if (couldReceive != canReceiveFiles())
        Q_EMIT canReceiveFilesChanged();
    // Only arriving from a pane outside storage makes a stop. The flag keeps go() from recording
    // the dashboard it is just returning to, which would cut off the forward stops.
    if (pane.isStorage() && !old.isStorage() && !m_restoringHistory)
        record(Stop::dashboard());
}

std::optional<QString> Browser::activeCollection() const
{
    if (m_pane.kind != PaneContent::Kind::collection)
        return std::nullopt;
    return m_pane.collection;
}

// Turning it off acts only while favorites are shown; otherwise it would throw the user out of an
// unrelated pane. The storage, duplicates and collection setters below follow the same rule.
void Browser::setFavoritesView(bool on)
{
    if (on)
        setPane(PaneContent::favorites());
    else if (isFavoritesView())
        setPane(PaneContent::folder());
}

void Browser::setShowStorage(bool on)
{
    if (on && !showStorage())
        setPane(PaneContent::dashboard());
    else if (!on && showStorage())
        setPane(PaneContent::folder());
}

void Browser::setShowDuplicates(bool on)
{
    if (on)
        setPane(PaneContent::duplicates());
    else if (showDuplicates())
        setPane(PaneContent::folder());
}

void Browser::setActiveCollection(const std::optional<QString>& id)
{
    if (id)
        setPane(PaneContent::collectionOf(*id));
    else if (m_pane.kind == PaneContent::Kind::collection)
        setPane(PaneContent::folder());
}

void Browser::record(const Stop& stop)
{
    if (m_historyPaused)
        return;
    bool changed = false;
    // A new stop drops the forward ones: with A, B, C and the index on A, recording D leaves A, D
    // with the index at 1. Recording A again also cuts the list, to A alone, but adds no
    // duplicate.
    if (m_historyIndex >= 0 && m_historyIndex < m_history.size() - 1) {
        m_history.resize(m_historyIndex + 1);
        changed = true;
    }
    if (m_history.isEmpty() || m_history.last() != stop) {
        m_history.append(stop);
        m_historyIndex = int(m_history.size()) - 1;
        changed = true;
    }
    if (changed)
        Q_EMIT historyChanged();
}

// Returns to a stop without recording it. A folder stop is listed afresh; for the others only the
// pane is switched.
void Browser::go(const Stop& stop)
{
    if (stop.pane.kind == PaneContent::Kind::folder) {
        navigate(stop.path, false);
        return;
    }
    m_restoringHistory = true;
    setPane(stop.pane);
    m_restoringHistory = false;
}

bool Browser::canGoForward() const
{
    return m_historyIndex >= 0 && m_historyIndex < m_history.size() - 1;
}

void Browser::goBack()
{
    if (m_historyIndex <= 0)
        return;
    // The index moves before go(), which leaves the history alone, so the stops ahead remain for
    // goForward().
    --m_historyIndex;
    Q_EMIT historyChanged();
    go(m_history[m_historyIndex]);
}

void Browser::goForward()
{
    if (!canGoForward())
        return;
    ++m_historyIndex;
    Q_EMIT historyChanged();
    go(m_history[m_historyIndex]);
}

void Browser::goUp()
{
    const QString parent = parentOf(m_location);
    if (parent == m_location)
        return;
    navigate(parent, true);
}

void Browser::navigate(const QString& target, bool recordHistory)
{
    showFolder(target, recordHistory);
    load();
}

// Runs at most once to any effect: any earlier load(), whether from here or from navigate(), has
// raised the run counter, and the folder is then not listed twice.
void Browser::listFirstFolder()
{
    if (m_listingRuns == 0)
        load();
}

// Switches the state to another folder but reads nothing; the caller must follow with load(), as
// navigate() does, or the view stays empty.
void Browser::showFolder(const QString& target, bool recordHistory)
{
    // Resolved before it is recorded, so the same folder reached through a link and directly
    // compares equal in the history.
    const QString folder = resolvePath(target);
    if (recordHistory)
        record(Stop::folder(folder));

    setPane(PaneContent::folder());

    storeObserved(this, m_location, folder, &Browser::locationChanged);

    // The old folder's rows go at once, unlike in a bare load(), which keeps them until the first
    // batch arrives.
    setItems({});
    resetProbes();
    if (m_services.openThumbnailScope)
        m_services.openThumbnailScope(folder);

    Defaults::shared().setValue(QString::fromLatin1(lastFolderKey), folder);

    if (m_services.refreshGitStatus)
        m_services.refreshGitStatus(folder, false);

    setQuery(QString());
    cancelDeepSearch();
    setDeepResults(std::nullopt);

    setSelection(std::nullopt);
    setSelected({});
    storeObserved(this, m_selectionAnchor, std::optional<QString>(), &Browser::selectionAnchorChanged);

    setKindFilter(std::nullopt);
    followHiddenSetting();
    watchShownFolder();
}

void Browser::showDashboard() { setPane(PaneContent::dashboard()); }

void Browser::showFavorites()
{
    setPane(PaneContent::favorites());
    clearForGatheredListing();
    loadFavorites();
}

// Resets search, selection, error and kind filter for a pane that is not one folder's listing. The
// location and the records stay; replacing the records is left to the load that follows.
void Browser::clearForGatheredListing()
{
    setQuery(QString());
    cancelDeepSearch();
    setDeepResults(std::nullopt);
    setSelection(std::nullopt);
    setSelected({});
    setLoadError(std::nullopt);
    setKindFilter(std::nullopt);
}

void Browser::revealInApp(const QString& path)
{
    // Set before navigating, because the end of the listing started there is what consumes it. The
    // folder part is resolved but the item's own name is kept, so a link is revealed itself and
    // not its target.
    setPendingSelection(QSet<QString>{canonicalItemPath(QDir::cleanPath(path))});
    navigate(parentOf(QDir::cleanPath(path)), true);
}

bool Browser::isGatheredView() const
{
    return m_pane.isGathered() || m_deepResults.has_value();
}

QString Browser::canonicalLocation() const
{
    // Resolving asks the file system, so the answer is kept with the location it belongs to and
    // made again only when the location differs.
    if (!m_canonicalLocationCache || m_canonicalLocationCache->first != m_location)
        m_canonicalLocationCache = qMakePair(m_location, resolvePath(m_location));
    return m_canonicalLocationCache->second;
}

bool Browser::isElsewhere(const FileItem& item) const
{
    if (isGatheredView())
        return true;
    return resolvePath(parentOf(QDir::cleanPath(item.path))) != canonicalLocation();
}

Browser::ViewState Browser::viewState() const { return ViewState{m_location, m_pane, m_query, m_kindFilter}; }

void Browser::restore(const ViewState& state)
{
    // Panes that are not gathered stand on the folder listing, so switching between two of them
    // needs no new listing.
    const auto listingOf = [](const PaneContent& pane) { return pane.isGathered() ? pane : PaneContent::folder(); };
    // While this lives, record() does nothing, so restoring a view adds no stops.
    const HistoryPause pause(*this);
    const PaneContent listing = listingOf(state.pane);
    if (listingOf(m_pane) != listing) {
        if (listing.kind == PaneContent::Kind::favorites)
            showFavorites();
        else if (listing.kind == PaneContent::Kind::collection)
            showCollection(listing.collection);
        else
            navigate(state.location, false);
        // Must follow the calls above, each of which clears the filter and the query on its way.
        setKindFilter(state.kindFilter);
        setQuery(state.query);
    }
    // Comes last, since navigate() puts up the folder pane even when the saved pane was another
    // one over the same listing.
    setPane(state.pane);
}

// Runs from the root down: "/home/a" gives "/", "/home", "/home/a". The loop leaves the root out,
// and it is added once at the end.
QStringList Browser::breadcrumbs() const
{
    QStringList crumbs;
    QString path = m_location;
    while (path != QLatin1String("/") && !path.isEmpty()) {
        crumbs.prepend(path);
        path = parentOf(path);
    }
    crumbs.prepend(QStringLiteral("/"));
    return crumbs;
}

// The thumbnail sizes to prepare ahead for the current view; outside the grid they depend on the
// density setting.
QList<int> Browser::warmSides() const
{
    if (m_viewMode == ViewMode::grid)
        return {150};
    switch (m_settingsSource().density) {
    case Density::comfortable:
        return {40};
    case Density::compact:
        return {24};
    default:
        return {36};
    }
}

// ---------------------------------------------------------------- listing

void Browser::setLoading(bool loading) { storeObserved(this, m_isLoading, loading, &Browser::isLoadingChanged); }
void Browser::setLoadError(const std::optional<QString>& error) { storeObserved(this, m_loadError, error, &Browser::loadErrorChanged); }
void Browser::setPendingSelection(const std::optional<QSet<QString>>& paths)
{
    storeObserved(this, m_pendingSelection, paths, &Browser::pendingSelectionChanged);
}

void Browser::setItems(const QList<FileItem>& items)
{
    // Compared before the assignment. Equal records send no signal, but the index and the visible
    // rows are rebuilt all the same.
    const bool changed = m_items != items;
    m_items = items;
    m_itemParts = {m_items};
    m_itemPartsCurrent = true;
    // The index before the signal: a listener reading the selection finds records and index agreeing.
    m_itemIndex.clear();
    m_itemIndex.reserve(m_items.size());
    for (int i = int(m_items.size()) - 1; i >= 0; --i)
        m_itemIndex.insert(m_items.at(i).path, i); // walking backwards leaves the first position
    if (changed)
        Q_EMIT itemsChanged();
    rebuildVisible();
}

void Browser::appendItems(const QList<FileItem>& records)
{
    // In place: a listing of many batches must not copy everything read so far at each batch.
    const int start = int(m_items.size());
    m_items.append(records);
    // If the parts are out of date, nothing is added: itemParts() will rebuild them from m_items,
    // which already holds these records, and adding them here would list them twice.
    if (m_itemPartsCurrent)
        m_itemParts.append(records);
    for (int i = start; i < m_items.size(); ++i)
        if (!m_itemIndex.contains(m_items.at(i).path)) // a repeated id keeps its first position
            m_itemIndex.insert(m_items.at(i).path, i);
    Q_EMIT itemsChanged();
    rebuildVisible();
}

// To be called after records in m_items were changed in place: the parts are separate copies and
// would still carry the old figures.
void Browser::itemsPatched()
{
    m_itemParts.clear();
    m_itemPartsCurrent = false;
}

QList<QList<FileItem>> Browser::itemParts()
{
    if (!m_itemPartsCurrent) {
        m_itemParts = {m_items};
        m_itemPartsCurrent = true;
    }
    return m_itemParts;
}

// The location is compared too, because showFolder() changes it before load() replaces the run;
// batches of the old folder arriving in between must not show.
bool Browser::isCurrent(const ListingRun& run) const
{
    return m_loadTask.get() == &run && !run.cancel->isCancelled() && m_location == run.location;
}

// Once the run is gone, events still on their way find no matching id and are dropped in
// onListingEvent().
void Browser::stopListing()
{
    stopWatchingFolder();
    if (m_loadTask) {
        m_loadTask->cancel->cancel();
        m_loadTask.reset();
    }
    m_countTask.reset();
}

// Lists the current location again, replacing any run under way. The rows already shown stay until
// the first batch, so listing the same folder again does not blank the view.
void Browser::load()
{
    if (m_loadTask)
        m_loadTask->cancel->cancel(); // the reader stops before its next entry
    setLoading(true);
    setLoadError(std::nullopt);

    auto run = std::make_unique<ListingRun>();
    // Ids start at 1 and are never reused, so a late event cannot pass for one of the new run; a
    // counter of 0 tells listFirstFolder() that nothing was listed yet.
    run->id = ++m_listingRuns;
    run->location = m_location;
    run->cancel = makeCancelToken();
    m_loadTask = std::move(run);

    // The worker gets copies, since the run itself may be replaced while the folder is still being
    // read.
    const quint64 id = m_loadTask->id;
    const QString folder = m_loadTask->location;
    const CancelToken cancel = m_loadTask->cancel;
    const std::chrono::milliseconds interval = m_listingInterval;
    // The batches go back through the mailbox as they are read; the end follows them (one target
    // thread, one queue, so it never overtakes a batch).
    std::weak_ptr<Mailbox> mailbox = m_mailbox;
    // The worker's result carries no information; its arrival is what queues the empty event that
    // marks the end. The batches go through a weak pointer, so those read after the mailbox is
    // gone are simply dropped.
    Mailbox::runThenPost<bool>(
        workPool(), m_mailbox,
        [this, id, folder, cancel, mailbox, interval] {
            FolderReader::read(folder, cancel, [&](ListingEvent event) {
                if (auto box = mailbox.lock())
                    box->post([this, id, event = std::move(event)]() mutable { onListingEvent(id, std::move(event)); });
            }, interval);
            return true;
        },
        [this, id](bool) { onListingEvent(id, std::nullopt); });
}

void Browser::onListingEvent(quint64 runId, std::optional<ListingEvent> event)
{
    if (!m_loadTask || m_loadTask->id != runId)
        return; // a cancelled run: its events are dropped
    m_loadTask->queue.push_back(std::move(event));
    pumpListing();
}

void Browser::pumpListing()
{
    // While the first thumbnails are awaited, events only pile up in the queue; the callback
    // clears the flag and calls this again, which takes them in order. The task is looked at anew
    // on every turn, since a step may have ended or replaced it.
    while (m_loadTask && !m_loadTask->waiting && !m_loadTask->queue.empty()) {
        ListingRun& run = *m_loadTask;
        if (!isCurrent(run)) {
            run.cancel->cancel(); // another folder is shown now: touch nothing
            m_loadTask.reset();
            return;
        }
        std::optional<ListingEvent>& front = run.queue.front();
        if (!front) {
            // endListing() takes the run out of m_loadTask and destroys it, so neither run nor
            // front may be used afterwards.
            endListing();
            return;
        }
        if (front->type == ListingEvent::Type::failed) {
            // Copied first, as removing the event destroys the text. The loop goes on, because the
            // end marker still has to come and finish the run.
            const QString text = front->error;
            run.queue.pop_front();
            setItems({});
            setLoadError(text);
            continue;
        }
        if (!run.received && !run.firstPrepared && m_services.warmThumbnails) {
            // Give the thumbnails of the first rows a short, bounded chance before they show.
            run.firstPrepared = true;
            // Arranged with the present plan, so that the thumbnails prepared are those of the
            // rows that will stand first. The batch itself stays in the queue until the wait is
            // over.
            QList<FileItem> rows = Arranging::arrange(front->records, currentArrangement()).rows;
            if (rows.size() > openingRows)
                rows.resize(openingRows);
            // Set before the call, and the id copied, because the callback may come before the
            // call returns. It could then finish the run, which is why nothing below touches run
            // again before the loop checks the task.
            run.waiting = true;
            const quint64 id = run.id;
            m_services.warmThumbnails(rows, warmSides(), 0, openingDeadlineMs, [this, id] {
                if (!m_loadTask || m_loadTask->id != id)
                    return;
                m_loadTask->waiting = false;
                pumpListing();
            });
            continue;
        }
        QList<FileItem> records = std::move(front->records);
        run.queue.pop_front();
        if (!run.received) {
            // The first batch replaces whatever was shown (a re-listing keeps the old rows until now).
            run.received = true;
            setItems(records);
        } else {
            appendItems(records);
        }
        setLoadError(std::nullopt);
        setLoading(false);
    }
}

// An id counts as listed if it is among the folder's records or among the deep-search results,
// whether or not a filter hides its row.
QSet<QString> Browser::selectedStillListed() const
{
    QSet<QString> still = m_selected;
    still.removeIf([this](const QString& id) { return !m_itemIndex.contains(id) && !m_deepIndex.contains(id); });
    return still;
}

void Browser::keepSelectionListed()
{
    const QSet<QString> still = selectedStillListed();
    // The remaining ids are a subset of the selection, so equal sizes mean equal sets.
    if (still.size() != m_selected.size())
        setSelected(still);
}

void Browser::endListing()
{
    // Taken out first, so m_loadTask is empty while the steps below run and a new listing may
    // start from here without being mistaken for this one.
    std::unique_ptr<ListingRun> run = std::move(m_loadTask);
    setLoading(false);
    // `items` now holds exactly what this run read (patches change figures, never membership).
    const QList<FileItem> accumulated = run->received ? m_items : QList<FileItem>();
    if (!m_loadError) {
        if (m_services.warmCovers)
            m_services.warmCovers(accumulated);
        warmOpening(m_visibleItems);
    }
    if (m_pendingSelection) {
        applyPendingSelection(run->location, accumulated);
    } else {
        // What left the folder (a move, its undo, a change on disk) leaves the selection with its row;
        // kept, it named a file the window no longer lists.
        keepSelectionListed();
    }
    startCounting();
    if (m_loadError) {
        stopWatchingFolder(); // gone or unreadable: the error stays until the user moves on
    } else if (m_changedWhileListing) {
        // Cleared before listing again, so a change noticed during this run leads to one further
        // listing and not to an endless series.
        m_changedWhileListing = false;
        relistForChange();
    }
}

void Browser::applyPendingSelection(const QString& runLocation, const QList<FileItem>& records)
{
    const QSet<QString> paths = *m_pendingSelection;
    // Taken and cleared at once, so the wish applies to this listing only and a later one does not
    // move the selection again.
    setPendingSelection(std::nullopt);
    const QString canonical = resolvePath(runLocation);
    QSet<QString> names;
    QSet<QString> others;
    for (const QString& path : paths) {
        // Paths in the shown folder are matched by name alone, which spares resolving each record.
        // If "/work" links to "/data", the wanted "/data/a.txt" becomes the name "a.txt" and
        // matches the record "/work/a.txt". Only the other paths need the costlier comparison.
        if (parentOf(path) == canonical)
            names.insert(lastComponentOf(path));
        else
            others.insert(path);
    }
    QSet<QString> picked;
    QStringList order;
    for (const FileItem& record : records) {
        const bool hit = (!names.isEmpty() && names.contains(lastComponentOf(record.path)))
            || (!others.isEmpty() && others.contains(canonicalItemPath(record.path)));
        if (hit && !picked.contains(record.path)) {
            picked.insert(record.path);
            order.append(record.path);
        }
    }
    setSelected(picked);
    // The first picked record in listing order takes the focus (a set has no useful order).
    setSelection(order.isEmpty() ? std::nullopt : std::optional<QString>(order.first()));
    setScrollTarget(m_selection);
    setScrollTargetAnchor(QPointF(0.5, 0.5));
}

// Brings an arrangement made from an earlier copy of the records up to the figures patched into
// m_items since. Rows without a record there are left as they are; order and membership do not
// change.
void Browser::foldPatches(Arranged& arranged) const
{
    const auto lookup = [this](const QString& id) -> const FileItem* {
        const auto it = m_itemIndex.constFind(id);
        if (it == m_itemIndex.constEnd() || *it < 0 || *it >= m_items.size())
            return nullptr;
        return &m_items[*it];
    };
    for (FileItem& row : arranged.rows) {
        const FileItem* record = lookup(row.path);
        if (!record)
            continue;
        if (record->childCount != row.childCount)
            row.childCount = record->childCount;
        if (record->size != row.size) {
            // Only files count in totalBytes, so only they shift it: a file patched from 100 to
            // 140 bytes adds 40. The total must be adjusted before the row's old size is
            // overwritten.
            if (!row.isDirectory)
                arranged.stats.totalBytes += record->size - row.size;
            row.size = record->size;
        }
        if (record->media != row.media)
            row.media = record->media;
    }
    // The audio list holds its own copies of the rows, so the loop above did not reach them.
    for (FileItem& track : arranged.audio) {
        if (const FileItem* record = lookup(track.path); record && record->media != track.media)
            track.media = record->media;
    }
}

// Updates the view after a file operation, given the from and to paths in operation.landed. Paths
// are compared with their folders resolved, so an operation that names the folder differently, as
// through a link, is still recognised. Deep results are trimmed first; then a gathered pane is
// dealt with and left, and a folder is listed again only if something came, went or was aimed at
// it.
void Browser::reload(const FinishedOperation& operation)
{
    using Kind = FinishedOperation::Kind;
    // Lasts for this call only: the checks below resolve the same few folders for many rows.
    QHash<QString, QString> memo;
    const auto canonicalFolder = [&memo](const QString& folder) {
        auto it = memo.constFind(folder);
        if (it != memo.constEnd())
            return *it;
        const QString resolved = resolvePath(folder);
        memo.insert(folder, resolved);
        return resolved;
    };
    const auto canonicalPath = [&](const QString& path) {
        return FolderReader::join(canonicalFolder(parentOf(path)), lastComponentOf(path));
    };
    const auto leftPaths = [&] {
        QSet<QString> set;
        for (const auto& [from, to] : operation.landed)
            set.insert(canonicalPath(from));
        return set;
    };

    if (m_deepResults && (operation.kind == Kind::move || operation.kind == Kind::trash || operation.kind == Kind::rename)) {
        const QSet<QString> gone = leftPaths();
        if (!gone.isEmpty()) {
            QList<FileItem> kept;
            for (const FileItem& item : *m_deepResults)
                if (!gone.contains(canonicalPath(item.path)))
                    kept.append(item);
            setDeepResults(kept);
        }
    }

    // After a Trash the row that followed the last trashed one (else the one before the first) takes
    // the selection, so the keyboard carries on where the rows went.
    const auto survivorOfTrash = [&]() -> std::optional<QString> {
        if (operation.kind != Kind::trash)
            return std::nullopt;
        // With rows A, B, C, D and B, C trashed, first is 1 and last is 2, so D is chosen. With C,
        // D trashed nothing follows, and the walk back from first finds B.
        const QSet<QString> gone = leftPaths();
        int first = -1;
        int last = -1;
        for (int i = 0; i < m_visibleItems.size(); ++i) {
            if (gone.contains(canonicalPath(m_visibleItems.at(i).path))) {
                first = first < 0 ? i : first;
                last = i;
            }
        }
        if (first < 0)
            return std::nullopt;
        for (int i = last + 1; i < m_visibleItems.size(); ++i)
            if (!gone.contains(canonicalPath(m_visibleItems.at(i).path)))
                return m_visibleItems.at(i).path;
        for (int i = first - 1; i >= 0; --i)
            if (!gone.contains(canonicalPath(m_visibleItems.at(i).path)))
                return m_visibleItems.at(i).path;
        return std::nullopt;
    };

    const bool folderListing = !m_pane.isGathered();
    if (!folderListing) {
        switch (operation.kind) {
        // A copy or extraction leaves the items a gathered pane lists where they were, so nothing
        // needs doing.
        case Kind::copy:
        case Kind::extract:
            return;
        case Kind::move:
        case Kind::rename:
            // The listed paths may no longer hold after a move or rename, so the pane is gathered
            // anew.
            if (m_pane.kind == PaneContent::Kind::collection)
                loadCollection();
            else
                loadFavorites();
            return;
        case Kind::trash: {
            const QSet<QString> gone = leftPaths();
            if (gone.isEmpty())
                return;
            // Chosen before setItems(), because it needs the rows in their old order with the
            // trashed ones still among them.
            const std::optional<QString> survivor = survivorOfTrash();
            QList<FileItem> kept;
            for (const FileItem& item : std::as_const(m_items))
                if (!gone.contains(canonicalPath(item.path)))
                    kept.append(item);
            setItems(kept);
            QSet<QString> still = selectedStillListed();
            // The survivor takes over only when nothing selected is left; a remaining selection is
            // respected. It must also still be listed, which the index, rebuilt by setItems(), can
            // tell.
            const bool carryOn = still.isEmpty() && survivor && m_itemIndex.contains(*survivor);
            if (carryOn)
                still.insert(*survivor);
            setSelected(still);
            if (carryOn) {
                setSelection(survivor);
                setScrollTarget(survivor);
            }
            return;
        }
        }
    }

    const QString shown = canonicalFolder(m_location);
    QStringList arrived;
    bool left = false;
    // A rename inside the shown folder sets both, and the arrival then takes precedence, so the
    // new name gets selected.
    for (const auto& [from, to] : operation.landed) {
        if (canonicalFolder(parentOf(to)) == shown)
            arrived.append(to);
        if (canonicalFolder(parentOf(from)) == shown)
            left = true;
    }
    const auto relist = [this] {
        load();
        if (m_services.refreshGitStatus)
            m_services.refreshGitStatus(m_location, true);
    };
    // A renamed item stays selected under its new name and is scrolled to.
    if (!arrived.isEmpty()) {
        // Something trashed into the shown folder is listed but not selected.
        if (operation.kind == Kind::copy || operation.kind == Kind::move || operation.kind == Kind::extract
            || operation.kind == Kind::rename) {
            QSet<QString> select;
            for (const QString& path : std::as_const(arrived))
                select.insert(canonicalPath(path));
            setPendingSelection(select);
        }
        relist();
    } else if (left) {
        // Handed over as a pending selection, since the new listing will replace the rows; the
        // choice itself is made from those still shown.
        if (const std::optional<QString> survivor = survivorOfTrash())
            setPendingSelection(QSet<QString>{canonicalPath(*survivor)});
        relist();
    } else if (operation.destination && resolvePath(*operation.destination) == shown) {
        relist();
    }
}
// ---------------------------------------------------------------- list viewport

void Browser::viewportChanged(const ViewportBand& band)
{
    // Stored first, because pumpProbes() is not handed the band.
    m_band = band;
    pumpProbes();
    warmThumbnails(band);
    if (m_services.viewportChanged)
        m_services.viewportChanged(band);
}

} // namespace qm

#include "moc_Browser.cpp"
