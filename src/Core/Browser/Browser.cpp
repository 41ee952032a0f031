#include "Core/Browser/Browser.h"

#include "Core/Browser/FolderMeasure.h"
#include "Platform/Mailbox.h"
#include "Core/Browser/TextFolding.h"
#include "Platform/Defaults.h"
#include "Platform/FileEvents.h"

#include <QDir>
#include <QFileInfo>
#include <QTextBoundaryFinder>
#include <QThreadPool>

namespace qm {

namespace {

// Symbolic links resolved; a path that does not exist (yet) is only made absolute and clean.
QString resolvePath(const QString& path)
{
    const QString absolute = QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
    const QString canonical = QFileInfo(absolute).canonicalFilePath();
    return canonical.isEmpty() ? absolute : canonical;
}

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
    if (memo && memo->contains(parent)) {
        folder = memo->value(parent);
    } else {
        folder = resolvePath(parent);
        if (memo)
            memo->insert(parent, folder);
    }
    return FolderReader::join(folder, lastComponentOf(path));
}

int graphemeCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

template <typename T, typename Signal>
bool assign(Browser* self, T& field, const T& value, Signal signal)
{
    if (field == value)
        return false;
    field = value;
    Q_EMIT(self->*signal)();
    return true;
}

} // namespace

struct Browser::ListingRun {
    quint64 id = 0;
    QString location;
    CancelToken cancel;
    std::deque<std::optional<ListingEvent>> queue; // none marks the end of the stream
    bool received = false;     // a batch has been shown: later ones are appended to `items`
    bool waiting = false;      // the first rows' thumbnails are being prepared
    bool firstPrepared = false;
};

struct Browser::CountRun {
    quint64 id = 0;
    QString location;
    QStringList folders;
    QStringList packages;
    int next = 0;
};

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
    const QString start = given ? *startLocation : s.startupLocation.isEmpty() ? QDir::homePath() : s.startupLocation;
    m_sort = s.defaultSort;
    m_ascending = s.defaultAscending;
    m_showHidden = s.showHiddenFiles;
    m_viewMode = s.defaultViewMode;
    m_location = start;

    loadPlaces();
    navigate(start, true);
    if (!given && s.openDashboardOnLaunch) {
        setShowStorage(true);
        record(Stop::dashboard());
    }
    watchRelocations();
    // The first library places are listed ahead of use, quietly, once the window has settled.
    QStringList first;
    for (const Place& place : std::as_const(m_library).mid(0, 8))
        first.append(place.url);
    prewarm(first, 0, std::chrono::seconds(2));
}

Browser::~Browser()
{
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

void Browser::setViewMode(ViewMode mode) { assign(this, m_viewMode, mode, &Browser::viewModeChanged); }
void Browser::setShowCommandCenter(bool show) { assign(this, m_showCommandCenter, show, &Browser::showCommandCenterChanged); }
void Browser::setFavoritesView(bool on)
{
    if (assign(this, m_isFavoritesView, on, &Browser::isFavoritesViewChanged))
        Q_EMIT canReceiveFilesChanged();
}
void Browser::setShowDuplicates(bool on) { assign(this, m_showDuplicates, on, &Browser::showDuplicatesChanged); }
void Browser::setActiveCollection(const std::optional<QString>& id)
{
    if (assign(this, m_activeCollection, id, &Browser::activeCollectionChanged))
        Q_EMIT canReceiveFilesChanged();
}

void Browser::setShowStorage(bool on)
{
    const bool turningOn = on && !m_showStorage;
    if (assign(this, m_showStorage, on, &Browser::showStorageChanged))
        Q_EMIT canReceiveFilesChanged();
    if (turningOn && !m_restoringHistory)
        record(Stop::dashboard());
}

void Browser::record(const Stop& stop)
{
    if (m_historyPaused)
        return;
    bool changed = false;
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

void Browser::go(const Stop& stop)
{
    if (stop.kind == Stop::Kind::folder) {
        navigate(stop.path, false);
        return;
    }
    m_restoringHistory = true;
    setFavoritesView(false);
    setActiveCollection(std::nullopt);
    setShowDuplicates(false);
    setShowStorage(true);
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
    const QString folder = resolvePath(target);
    if (recordHistory)
        record(Stop::folder(folder));

    setFavoritesView(false);
    setShowStorage(false);
    setShowDuplicates(false);
    setActiveCollection(std::nullopt);

    assign(this, m_location, folder, &Browser::locationChanged);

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
    assign(this, m_selectionAnchor, std::optional<QString>(), &Browser::selectionAnchorChanged);

    setKindFilter(std::nullopt);
    watchShownFolder();
    load();
}

void Browser::showDashboard()
{
    setFavoritesView(false);
    setActiveCollection(std::nullopt);
    setShowStorage(true);
    setShowDuplicates(false);
}

void Browser::showFavorites()
{
    setActiveCollection(std::nullopt);
    setFavoritesView(true);
    clearForGatheredListing();
    loadFavorites();
}

void Browser::clearForGatheredListing()
{
    setShowStorage(false);
    setShowDuplicates(false);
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
    setPendingSelection(QSet<QString>{canonicalItemPath(QDir::cleanPath(path))});
    navigate(parentOf(QDir::cleanPath(path)), true);
}

bool Browser::isGatheredView() const
{
    return m_activeCollection.has_value() || m_isFavoritesView || m_deepResults.has_value();
}

QString Browser::canonicalLocation() const
{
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

Browser::ViewState Browser::viewState() const
{
    return ViewState{m_location, m_showStorage, m_showDuplicates, m_isFavoritesView, m_activeCollection, m_query,
                     m_kindFilter};
}

void Browser::restore(const ViewState& state)
{
    const bool wasPaused = m_historyPaused;
    m_historyPaused = true;
    if (m_isFavoritesView != state.isFavoritesView || m_activeCollection != state.activeCollection) {
        if (state.isFavoritesView)
            showFavorites();
        else if (!state.activeCollection)
            navigate(state.location, false);
        else
            showCollection(*state.activeCollection);
        setKindFilter(state.kindFilter);
        setQuery(state.query);
    }
    setShowStorage(state.showStorage);
    setShowDuplicates(state.showDuplicates);
    m_historyPaused = wasPaused;
}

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

void Browser::setLoading(bool loading) { assign(this, m_isLoading, loading, &Browser::isLoadingChanged); }
void Browser::setLoadError(const std::optional<QString>& error) { assign(this, m_loadError, error, &Browser::loadErrorChanged); }
void Browser::setPendingSelection(const std::optional<QSet<QString>>& paths)
{
    assign(this, m_pendingSelection, paths, &Browser::pendingSelectionChanged);
}

void Browser::setItems(const QList<FileItem>& items)
{
    const bool changed = m_items != items;
    m_items = items;
    m_itemParts = {m_items};
    m_itemPartsCurrent = true;
    if (changed)
        Q_EMIT itemsChanged();
    itemsAssigned();
}

void Browser::appendItems(const QList<FileItem>& records)
{
    // In place: a listing of many batches must not copy everything read so far at each batch.
    const int start = int(m_items.size());
    m_items.append(records);
    if (m_itemPartsCurrent)
        m_itemParts.append(records);
    Q_EMIT itemsChanged();
    if (m_patching)
        return;
    for (int i = start; i < m_items.size(); ++i)
        if (!m_itemIndex.contains(m_items.at(i).path)) // a repeated id keeps its first position
            m_itemIndex.insert(m_items.at(i).path, i);
    rebuildVisible();
}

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

void Browser::itemsAssigned()
{
    if (m_patching)
        return;
    m_itemIndex.clear();
    m_itemIndex.reserve(m_items.size());
    for (int i = int(m_items.size()) - 1; i >= 0; --i)
        m_itemIndex.insert(m_items.at(i).path, i); // walking backwards leaves the first position
    rebuildVisible();
}

bool Browser::isCurrent(const ListingRun& run) const
{
    return m_loadTask.get() == &run && !run.cancel->isCancelled() && m_location == run.location;
}

void Browser::stopListing()
{
    stopWatchingFolder();
    if (m_loadTask) {
        m_loadTask->cancel->cancel();
        m_loadTask.reset();
    }
    m_countTask.reset();
}

void Browser::load()
{
    if (m_loadTask)
        m_loadTask->cancel->cancel(); // the reader stops before its next entry
    setLoading(true);
    setLoadError(std::nullopt);

    auto run = std::make_unique<ListingRun>();
    run->id = ++m_listingRuns;
    run->location = m_location;
    run->cancel = makeCancelToken();
    m_loadTask = std::move(run);

    const quint64 id = m_loadTask->id;
    const QString folder = m_loadTask->location;
    const CancelToken cancel = m_loadTask->cancel;
    const std::chrono::milliseconds interval = m_listingInterval;
    // The batches go back through the mailbox as they are read; the end follows them (one target
    // thread, one queue, so it never overtakes a batch).
    std::weak_ptr<Mailbox> mailbox = m_mailbox;
    Mailbox::runThenPost<bool>(
        *QThreadPool::globalInstance(), m_mailbox,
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
    while (m_loadTask && !m_loadTask->waiting && !m_loadTask->queue.empty()) {
        ListingRun& run = *m_loadTask;
        if (!isCurrent(run)) {
            run.cancel->cancel(); // another folder is shown now: touch nothing
            m_loadTask.reset();
            return;
        }
        std::optional<ListingEvent>& front = run.queue.front();
        if (!front) {
            endListing();
            return;
        }
        if (front->type == ListingEvent::Type::failed) {
            const QString text = front->error;
            run.queue.pop_front();
            setItems({});
            setLoadError(text);
            continue;
        }
        if (!run.received && !run.firstPrepared && m_services.warmThumbnails) {
            // Give the thumbnails of the first rows a short, bounded chance before they show.
            run.firstPrepared = true;
            QList<FileItem> rows = Arranging::arrange(front->records, currentArrangement()).rows;
            if (rows.size() > openingRows)
                rows.resize(openingRows);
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

void Browser::endListing()
{
    std::unique_ptr<ListingRun> run = std::move(m_loadTask);
    setLoading(false);
    // `items` now holds exactly what this run read (patches change figures, never membership).
    const QList<FileItem> accumulated = run->received ? m_items : QList<FileItem>();
    if (!m_loadError) {
        if (m_services.warmCovers)
            m_services.warmCovers(accumulated);
        warmOpening(m_visibleItems);
    }
    if (m_pendingSelection)
        applyPendingSelection(run->location, accumulated);
    startCounting();
    if (m_loadError) {
        stopWatchingFolder(); // gone or unreadable: the error stays until the user moves on
    } else if (m_changedWhileListing) {
        m_changedWhileListing = false;
        relistForChange();
    }
}

void Browser::applyPendingSelection(const QString& runLocation, const QList<FileItem>& records)
{
    const QSet<QString> paths = *m_pendingSelection;
    setPendingSelection(std::nullopt);
    const QString canonical = resolvePath(runLocation);
    QSet<QString> names;
    QSet<QString> others;
    for (const QString& path : paths) {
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
            arranged.stats.totalBytes += record->size - row.size;
            row.size = record->size;
        }
        if (record->media != row.media)
            row.media = record->media;
    }
    for (FileItem& track : arranged.audio) {
        if (const FileItem* record = lookup(track.path); record && record->media != track.media)
            track.media = record->media;
    }
}

void Browser::reload(const FinishedOperation& operation)
{
    using Kind = FinishedOperation::Kind;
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
        const QSet<QString> gone = leftPaths();
        int first = -1;
        int last = -1;
        for (int i = 0; i < m_visibleItems.size(); ++i) {
            if (gone.contains(canonicalPath(m_visibleItems[i].path))) {
                first = first < 0 ? i : first;
                last = i;
            }
        }
        if (first < 0)
            return std::nullopt;
        for (int i = last + 1; i < m_visibleItems.size(); ++i)
            if (!gone.contains(canonicalPath(m_visibleItems[i].path)))
                return m_visibleItems[i].path;
        for (int i = first - 1; i >= 0; --i)
            if (!gone.contains(canonicalPath(m_visibleItems[i].path)))
                return m_visibleItems[i].path;
        return std::nullopt;
    };

    const bool folderListing = !m_isFavoritesView && !m_activeCollection;
    if (!folderListing) {
        switch (operation.kind) {
        case Kind::copy:
        case Kind::extract:
            return;
        case Kind::move:
        case Kind::rename:
            if (m_activeCollection)
                loadCollection();
            else
                loadFavorites();
            return;
        case Kind::trash: {
            const QSet<QString> gone = leftPaths();
            if (gone.isEmpty())
                return;
            const std::optional<QString> survivor = survivorOfTrash();
            QList<FileItem> kept;
            for (const FileItem& item : std::as_const(m_items))
                if (!gone.contains(canonicalPath(item.path)))
                    kept.append(item);
            setItems(kept);
            QSet<QString> still;
            for (const QString& id : std::as_const(m_selected))
                if (m_itemIndex.contains(id) || m_deepIndex.contains(id))
                    still.insert(id);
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
        if (operation.kind == Kind::copy || operation.kind == Kind::move || operation.kind == Kind::extract
            || operation.kind == Kind::rename) {
            QSet<QString> select;
            for (const QString& path : std::as_const(arrived))
                select.insert(canonicalPath(path));
            setPendingSelection(select);
        }
        relist();
    } else if (left) {
        if (const std::optional<QString> survivor = survivorOfTrash())
            setPendingSelection(QSet<QString>{canonicalPath(*survivor)});
        relist();
    } else if (operation.destination && resolvePath(*operation.destination) == shown) {
        relist();
    }
}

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
        *QThreadPool::globalInstance(), m_mailbox,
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
    m_patching = true;
    bool itemsTouched = false;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (const auto at = m_itemIndex.constFind(it.key()); at != m_itemIndex.constEnd()) {
            m_items[*at].childCount = it.value();
            itemsTouched = true;
        }
    }
    qint64 delta = 0;
    for (auto it = sizes.cbegin(); it != sizes.cend(); ++it) {
        const auto at = m_itemIndex.constFind(it.key());
        if (at == m_itemIndex.constEnd() || *at < 0 || *at >= m_items.size())
            continue;
        delta += it.value() - m_items[*at].size;
        m_items[*at].size = it.value();
        itemsTouched = true;
    }
    m_patching = false;
    if (itemsTouched)
        Q_EMIT itemsChanged();

    bool rowsTouched = false;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (const auto at = m_visibleIndex.constFind(it.key()); at != m_visibleIndex.constEnd()) {
            m_visibleItems[*at].childCount = it.value();
            rowsTouched = true;
        }
    }
    for (auto it = sizes.cbegin(); it != sizes.cend(); ++it) {
        if (const auto at = m_visibleIndex.constFind(it.key()); at != m_visibleIndex.constEnd()) {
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
    if (rowsTouched)
        Q_EMIT visibleItemsChanged();
    if (delta != 0) {
        m_stats.totalBytes += delta;
        Q_EMIT statsChanged();
    }
    if (m_sort == SortField::size && !sizes.isEmpty())
        scheduleResort();
}

void Browser::scheduleTrailingFlush()
{
    m_trailingFlush.start();
}

void Browser::applyMedia(const QString& id, const MediaInfo& media)
{
    m_patching = true;
    if (const auto at = m_itemIndex.constFind(id); at != m_itemIndex.constEnd()) {
        itemsPatched();
        m_items[*at].media = media;
        Q_EMIT itemsChanged();
    }
    if (m_deepResults) {
        if (const auto at = m_deepIndex.constFind(id); at != m_deepIndex.constEnd()) {
            (*m_deepResults)[*at].media = media;
            Q_EMIT deepResultsChanged();
        }
    }
    m_patching = false;
    if (const auto at = m_audioQueueIndex.constFind(id); at != m_audioQueueIndex.constEnd())
        m_audioQueue[*at].media = media;
    m_pendingMedia.insert(id, media);
    if (flushDue())
        flushCounts();
    scheduleTrailingFlush();
    if (m_sort == SortField::duration || m_sort == SortField::bpm)
        scheduleResort();
}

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
    if (assign(this, m_sort, sort, &Browser::sortChanged))
        rebuildVisible();
}

void Browser::setAscending(bool ascending)
{
    if (assign(this, m_ascending, ascending, &Browser::ascendingChanged))
        rebuildVisible();
}

void Browser::setShowHidden(bool show)
{
    if (assign(this, m_showHidden, show, &Browser::showHiddenChanged))
        rebuildVisible();
}

void Browser::setKindFilter(const std::optional<FileKind>& kind)
{
    if (assign(this, m_kindFilter, kind, &Browser::kindFilterChanged))
        rebuildVisible();
}

Arrangement Browser::currentArrangement() const
{
    Arrangement plan;
    plan.query = TextFolding::fold(TextFolding::trimmedSpaces(m_query));
    plan.showHidden = m_showHidden;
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
        *QThreadPool::globalInstance(), m_mailbox,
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
    if (m_visibleItems != arranged.rows) {
        m_visibleItems = std::move(arranged.rows);
        Q_EMIT visibleItemsChanged();
    }
    assign(this, m_visibleCount, int(m_visibleItems.size()), &Browser::visibleCountChanged);
    m_visibleIndex = std::move(arranged.index);
    assign(this, m_stats, arranged.stats, &Browser::statsChanged);
    m_audioQueue = std::move(arranged.audio);
    assign(this, m_hasAudio, !m_audioQueue.isEmpty(), &Browser::hasAudioChanged);
    m_audioQueueIndex.clear();
    for (int i = int(m_audioQueue.size()) - 1; i >= 0; --i)
        m_audioQueueIndex.insert(m_audioQueue[i].path, i);
    if (m_coverCandidates != arranged.covers) {
        m_coverCandidates = std::move(arranged.covers);
        Q_EMIT coverCandidatesChanged();
    }
}

void Browser::scheduleResort()
{
    m_resortTask.start();
}

// ---------------------------------------------------------------- selection and scroll targets

void Browser::setSelected(const QSet<QString>& selected)
{
    const QSet<QString> old = m_selected;
    assign(this, m_selected, selected, &Browser::selectedChanged);
    selectedDidChange(old);
}

void Browser::selectedDidChange(const QSet<QString>& old)
{
    const QSet<QString>& now = m_selected;
    assign(this, m_hasSelection, !now.isEmpty(), &Browser::hasSelectionChanged);
    bool focused = false;
    if (now.size() == old.size() + 1 || now.size() == 1) {
        QSet<QString> added = now;
        added.subtract(old);
        if (added.size() == 1) {
            setSelection(*added.cbegin());
            focused = true;
        }
    }
    if (!focused && m_selection && !now.contains(*m_selection))
        setSelection(std::nullopt);
    if (now.size() == 1)
        assign(this, m_selectionAnchor, std::optional<QString>(*now.cbegin()), &Browser::selectionAnchorChanged);
}

void Browser::setSelection(const std::optional<QString>& id) { assign(this, m_selection, id, &Browser::selectionChanged); }
void Browser::setScrollTarget(const std::optional<QString>& id) { assign(this, m_scrollTarget, id, &Browser::scrollTargetChanged); }
void Browser::setScrollTargetAnchor(const std::optional<QPointF>& anchor)
{
    assign(this, m_scrollTargetAnchor, anchor, &Browser::scrollTargetAnchorChanged);
}
void Browser::setPreviewItem(const std::optional<FileItem>& item) { assign(this, m_previewItem, item, &Browser::previewItemChanged); }
void Browser::setRenameTargets(const std::optional<QStringList>& paths)
{
    assign(this, m_renameTargets, paths, &Browser::renameTargetsChanged);
}
void Browser::setShelfPick(const std::optional<FileItem>& item) { assign(this, m_shelfPick, item, &Browser::shelfPickChanged); }

void Browser::select(const FileItem& item, bool extending, bool toggling)
{
    const QString& r = item.path;
    const auto setAnchor = [this](const std::optional<QString>& id) {
        assign(this, m_selectionAnchor, id, &Browser::selectionAnchorChanged);
    };
    if (toggling) {
        const QSet<QString> old = m_selected;
        if (m_selected.contains(r)) {
            m_selected.remove(r);
            Q_EMIT selectedChanged();
            selectedDidChange(old);
            if (m_selection == r)
                setSelection(std::nullopt);
        } else {
            m_selected.insert(r);
            Q_EMIT selectedChanged();
            selectedDidChange(old);
            setSelection(r);
        }
        setAnchor(r);
        return;
    }
    if (extending) {
        std::optional<QString> start;
        for (const auto& candidate : {m_selectionAnchor, m_selection}) {
            if (candidate && m_visibleIndex.contains(*candidate)) {
                start = candidate;
                break;
            }
        }
        if (start && m_visibleIndex.contains(r)) {
            const int p = m_visibleIndex.value(*start);
            const int q = m_visibleIndex.value(r);
            QSet<QString> range;
            for (int i = qMin(p, q); i <= qMax(p, q); ++i)
                range.insert(m_visibleItems[i].path);
            setSelected(range);
            setSelection(r);
            setAnchor(start);
            return;
        }
    }
    setSelected({r});
    setSelection(r);
    setAnchor(r);
}

void Browser::pick(const FileItem& item)
{
    if (m_visibleIndex.contains(item.path)) {
        setSelected({item.path});
        setSelection(item.path);
        assign(this, m_selectionAnchor, std::optional<QString>(item.path), &Browser::selectionAnchorChanged);
    } else {
        setSelected({});
        assign(this, m_selectionAnchor, std::optional<QString>(), &Browser::selectionAnchorChanged);
        setSelection(item.path);
    }
}

void Browser::moveSelection(int offset, bool extending)
{
    if (m_visibleItems.isEmpty())
        return;
    std::optional<int> lo;
    std::optional<int> hi;
    for (const QString& id : std::as_const(m_selected)) {
        if (const auto at = m_visibleIndex.constFind(id); at != m_visibleIndex.constEnd()) {
            lo = lo ? qMin(*lo, *at) : *at;
            hi = hi ? qMax(*hi, *at) : *at;
        }
    }
    const auto rowOf = [this](const std::optional<QString>& id) -> std::optional<int> {
        if (!id)
            return std::nullopt;
        const auto at = m_visibleIndex.constFind(*id);
        return at == m_visibleIndex.constEnd() ? std::nullopt : std::optional<int>(*at);
    };
    const int last = int(m_visibleItems.size()) - 1;
    int target = 0;
    if (const auto anchor = rowOf(m_selectionAnchor); extending && anchor && lo && hi) {
        const int moving = (*anchor - *lo < *hi - *anchor) ? *hi : *lo;
        target = moving + offset;
    } else if (const auto focus = rowOf(m_selection)) {
        target = *focus + offset;
    } else if (lo && hi) {
        target = offset <= 0 ? *lo + offset : *hi + offset;
    } else {
        target = offset <= 0 ? last : 0;
    }
    target = qBound(0, target, last);
    const FileItem row = m_visibleItems[target];
    select(row, extending, false);
    setScrollTarget(row.path);
}

void Browser::selectAllVisible()
{
    QSet<QString> all;
    all.reserve(m_visibleItems.size());
    for (const FileItem& row : std::as_const(m_visibleItems))
        all.insert(row.path);
    setSelected(all);
    setSelection(m_visibleItems.isEmpty() ? std::nullopt : std::optional<QString>(m_visibleItems.first().path));
}

std::optional<FileItem> Browser::selectedItem() const
{
    if (!m_selection)
        return std::nullopt;
    if (const auto at = m_visibleIndex.constFind(*m_selection); at != m_visibleIndex.constEnd())
        return m_visibleItems[*at];
    if (const auto at = m_itemIndex.constFind(*m_selection); at != m_itemIndex.constEnd() && *at < m_items.size())
        return m_items[*at];
    if (m_shelfPick && m_shelfPick->path == *m_selection)
        return m_shelfPick;
    return std::nullopt;
}

QList<FileItem> Browser::selectedItems() const
{
    if (m_selected.isEmpty()) {
        if (auto item = selectedItem())
            return {*item};
        return {};
    }
    QList<int> rows;
    for (const QString& id : m_selected)
        if (const auto at = m_visibleIndex.constFind(id); at != m_visibleIndex.constEnd())
            rows.append(*at);
    std::sort(rows.begin(), rows.end());
    QList<FileItem> out;
    out.reserve(rows.size());
    for (int row : std::as_const(rows))
        out.append(m_visibleItems[row]);
    return out;
}

QStringList Browser::selectedURLs() const
{
    QStringList out;
    for (const FileItem& item : selectedItems())
        out.append(item.path);
    return out;
}

QStringList Browser::actionTargets(const FileItem& including) const
{
    if (m_selected.contains(including.path) && m_selected.size() > 1)
        return selectedURLs();
    return {including.path};
}

// ---------------------------------------------------------------- deep search

void Browser::setDeepResults(const std::optional<QList<FileItem>>& results)
{
    assign(this, m_deepResults, results, &Browser::deepResultsChanged);
    deepResultsAssigned();
}

void Browser::deepResultsAssigned()
{
    if (m_patching)
        return;
    m_deepIndex.clear();
    if (m_deepResults) {
        for (int i = int(m_deepResults->size()) - 1; i >= 0; --i)
            m_deepIndex.insert((*m_deepResults)[i].path, i);
    }
    rebuildVisible();
}

void Browser::cancelDeepSearch()
{
    if (m_deepSearchTask) {
        m_deepSearchTask->cancel();
        m_deepSearchTask.reset();
    }
    assign(this, m_isSearchingDeep, false, &Browser::isSearchingDeepChanged);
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
    if (graphemeCount(term) < 2) {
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
    assign(this, m_isSearchingDeep, true, &Browser::isSearchingDeepChanged);
    const CancelToken cancel = makeCancelToken();
    m_deepSearchTask = cancel;
    const quint64 run = ++m_deepSearchRun;
    Mailbox::runThenPost<QList<FileItem>>(
        *QThreadPool::globalInstance(), m_mailbox,
        [term, root, limit, includeHidden, cancel] {
            return FolderMeasure::search(root, TextFolding::fold(term), limit, includeHidden, cancel);
        },
        [this, root, cancel, run](QList<FileItem> found) {
            if (cancel->isCancelled() || run != m_deepSearchRun)
                return;
            if (m_location != root)
                return; // the window moved on while the walk ran
            setDeepResults(found);
            assign(this, m_isSearchingDeep, false, &Browser::isSearchingDeepChanged);
        });
}

// ---------------------------------------------------------------- list viewport

void Browser::viewportChanged(const ViewportBand& band)
{
    m_band = band;
    pumpProbes();
    warmThumbnails(band);
    if (m_services.viewportChanged)
        m_services.viewportChanged(band);
}

} // namespace qm
