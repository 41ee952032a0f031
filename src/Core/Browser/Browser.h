#pragma once

#include "Core/Browser/Arrangement.h"
#include "Core/Browser/BrowserServices.h"
#include "Core/Browser/BrowserSettings.h"
#include "Platform/CancelToken.h"
#include "Core/Browser/FinishedOperation.h"
#include "Core/Browser/FolderReader.h"
#include "Core/Browser/PaneContent.h"
#include "Core/Browser/Place.h"
#include "Platform/Volumes.h"
#include "Models/FileItem.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QSet>
#include <QString>
#include <QTimer>

#include <chrono>
#include <deque>
#include <memory>
#include <optional>

namespace qm {

class FileEvents;
class Mailbox;
class MountWatch;
class PathRelocation;

// The browsing model of the main window: where it is, what it lists and how, what is selected, and
// the back and forward history, and what the main pane shows (`pane`: the folder, the storage
// dashboard, the duplicates review, the favourites or a collection; a dashboard stop is one of the
// history's).
// What the window presents over it (palette, sheets' requests, the Trash question) is the
// WindowPresenter's. Lives on the main thread; listing, arranging, counting and searching
// run on worker threads and hand their results back, and a result that no longer matches the
// window (another folder, a newer request) is dropped.
class Browser : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString location READ location NOTIFY locationChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString loadErrorText READ loadErrorText NOTIFY loadErrorChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(bool isSearchingDeep READ isSearchingDeep NOTIFY isSearchingDeepChanged)
    Q_PROPERTY(bool ascending READ ascending WRITE setAscending NOTIFY ascendingChanged)
    Q_PROPERTY(bool showHidden READ showHidden WRITE setShowHidden NOTIFY showHiddenChanged)
    Q_PROPERTY(bool isFavoritesView READ isFavoritesView WRITE setFavoritesView NOTIFY isFavoritesViewChanged)
    Q_PROPERTY(bool showStorage READ showStorage WRITE setShowStorage NOTIFY showStorageChanged)
    Q_PROPERTY(bool showDuplicates READ showDuplicates WRITE setShowDuplicates NOTIFY showDuplicatesChanged)
    Q_PROPERTY(int visibleCount READ visibleCount NOTIFY visibleCountChanged)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY hasSelectionChanged)
    Q_PROPERTY(bool hasAudio READ hasAudio NOTIFY hasAudioChanged)
    Q_PROPERTY(int historyIndex READ historyIndex NOTIFY historyChanged)
    Q_PROPERTY(bool canGoForward READ canGoForward NOTIFY historyChanged)
    Q_PROPERTY(QStringList breadcrumbs READ breadcrumbs NOTIFY locationChanged)
    Q_PROPERTY(bool canReceiveFiles READ canReceiveFiles NOTIFY canReceiveFilesChanged)
    Q_PROPERTY(QStringList favorites READ favorites NOTIFY favoritesChanged)

public:
    // One history entry: a folder (`path`) or the storage dashboard (the duplicates review, shown in
    // the dashboard's place, comes back as the dashboard).
    struct Stop {
        PaneContent pane;
        QString path;

        static Stop folder(const QString& path) { return {PaneContent::folder(), path}; }
        static Stop dashboard() { return {PaneContent::dashboard(), {}}; }
        bool operator==(const Stop&) const = default;
    };

    // A snapshot of what the window shows.
    struct ViewState {
        QString location;
        PaneContent pane;
        QString query;
        std::optional<FileKind> kindFilter;
        bool operator==(const ViewState&) const = default;
    };

    static constexpr int syncArrangeLimit = 1500;
    static constexpr int arrangeDelayMs = 60;
    static constexpr int resortDelayMs = 400;
    static constexpr int countFlushPeriodMs = 250;
    static constexpr int trailingFlushDelayMs = 260;
    static constexpr int packageCap = 120;
    static constexpr int openingRows = 48;
    static constexpr int openingDeadlineMs = 80;
    static constexpr const char* lastFolderKey = "QVR.lastFolder";

    // `startLocation` none: the settings' start folder. `settings` is read at creation for the
    // window's defaults and again by each operation that needs a setting.
    explicit Browser(std::optional<QString> startLocation, BrowserSettingsSource settings,
                     BrowserServices services = {}, QObject* parent = nullptr);
    ~Browser() override;

    // The application's one browser, on the shared settings.
    static Browser& shared();

    BrowserServices& services() { return m_services; }
    // The settings as they are now.
    BrowserSettings settings() const { return m_settingsSource(); }

    // --- state, navigation and history
    const QString& location() const { return m_location; }
    const QList<FileItem>& items() const { return m_items; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString>& loadError() const { return m_loadError; }
    QString loadErrorText() const { return m_loadError.value_or(QString()); }
    ViewMode viewMode() const { return m_viewMode; }
    void setViewMode(ViewMode mode);
    // What the main pane shows. Showing the dashboard (or the duplicates review) from another pane
    // records a dashboard stop; paneChanged and the readings below follow each change.
    const PaneContent& pane() const { return m_pane; }
    void setPane(const PaneContent& pane);
    // Readings of `pane`, and their setters: turning one on shows it, turning the shown one off
    // returns the pane to the folder.
    bool isFavoritesView() const { return m_pane.kind == PaneContent::Kind::favorites; }
    void setFavoritesView(bool on);
    bool showStorage() const { return m_pane.isStorage(); }
    void setShowStorage(bool on);
    bool showDuplicates() const { return m_pane.kind == PaneContent::Kind::duplicates; }
    void setShowDuplicates(bool on);
    std::optional<QString> activeCollection() const;
    void setActiveCollection(const std::optional<QString>& id);

    void navigate(const QString& target, bool recordHistory = true);
    // Lists the folder shown since creation unless a listing has run already. The first folder is
    // not listed during creation, so that a folder opened at launch is the first one listed.
    void listFirstFolder();
    void goBack();
    void goForward();
    void goUp();
    bool canGoForward() const;
    int historyIndex() const { return m_historyIndex; }
    const QList<Stop>& history() const { return m_history; }
    void showDashboard();
    void showFavorites();
    void revealInApp(const QString& path);
    bool isGatheredView() const;
    bool isElsewhere(const FileItem& item) const;
    ViewState viewState() const;
    // While one lives, changes of the view record no back or forward stop (what the program shows
    // on its own, such as the product tour's stops). Nests; each puts back what it found.
    class HistoryPause {
    public:
        explicit HistoryPause(Browser& browser) : m_browser(browser), m_was(browser.m_historyPaused)
        {
            browser.m_historyPaused = true;
        }
        ~HistoryPause() { m_browser.m_historyPaused = m_was; }
        HistoryPause(const HistoryPause&) = delete;
        HistoryPause& operator=(const HistoryPause&) = delete;

    private:
        Browser& m_browser;
        bool m_was;
    };
    bool isHistoryPaused() const { return m_historyPaused; }
    // Shows `state` again without recording history; the listing is redone only when the snapshot's
    // is another (a folder's against the favourites or a collection).
    void restore(const ViewState& state);
    QStringList breadcrumbs() const;
    QList<int> warmSides() const;

    // --- listing
    void load();
    // The pace of the folder reader's batches (FolderReader::batchIntervalMs unless set): a slow
    // machine or a test that must not depend on one sets its own.
    void setListingInterval(std::chrono::milliseconds interval) { m_listingInterval = interval; }
    // A listing run is still reading or delivering (isLoading clears with the first batch already).
    bool isListing() const { return m_loadTask != nullptr; }
    void reload(const FinishedOperation& operation);
    // The folder whose entries are watched for outside changes (empty: none), and how many
    // re-listings such changes have caused.
    QString watchedFolder() const;
    // The shown folder's watch is in place (added on its own thread): a change from now on is seen.
    bool watchIsReady() const;
    quint64 followedChanges() const { return m_followedChanges; }
    const std::optional<QSet<QString>>& pendingSelection() const { return m_pendingSelection; }
    // Replaces the listed records (gathered views list their own records through this).
    void setItems(const QList<FileItem>& items);
    // Folds the figures patched into `items` since `arranged` was computed into it.
    void foldPatches(Arranged& arranged) const;

    // --- item counts
    void startCounting();
    void flushCounts();
    // Media facts of one record, as the media probe reports them.
    void applyMedia(const QString& id, const MediaInfo& media);

    // --- filtering and sorting
    const QString& query() const { return m_query; }
    void setQuery(const QString& query);
    SortField sort() const { return m_sort; }
    void setSort(SortField sort);
    bool ascending() const { return m_ascending; }
    void setAscending(bool ascending);
    bool showHidden() const { return m_showHidden; }
    // Ctrl+H: this window's choice, kept across navigations until the hidden-files setting changes.
    void setShowHidden(bool show);
    // The hidden-files setting as it is now: when it changed since last read, the folder on screen
    // (and the ones opened after) follow it, replacing a Ctrl+H choice; else nothing changes. The
    // program calls it when the setting changes, and every navigation does.
    void followHiddenSetting();
    const std::optional<FileKind>& kindFilter() const { return m_kindFilter; }
    void setKindFilter(const std::optional<FileKind>& kind);
    Arrangement currentArrangement() const;
    void rebuildVisible();
    void scheduleResort();
    const QList<FileItem>& visibleItems() const { return m_visibleItems; }
    int visibleCount() const { return m_visibleCount; }
    const QHash<QString, int>& visibleIndex() const { return m_visibleIndex; }
    const FolderStats& stats() const { return m_stats; }
    const QList<FileItem>& audioQueue() const { return m_audioQueue; }
    const QHash<QString, int>& audioQueueIndex() const { return m_audioQueueIndex; }
    bool hasAudio() const { return m_hasAudio; }
    const QList<FileItem>& coverCandidates() const { return m_coverCandidates; }
    // How many arrangements have been adopted; lets callers see that a rebuild landed.
    quint64 adoptions() const { return m_adoptions; }
    // A large listing's arrangement is waiting out its delay or computing: the shown order is not
    // yet the listing's.
    bool isArranging() const { return m_arrangeTask.isActive() || m_arrangeInFlight; }
    // That arrangement is computing off the main thread (its result has not landed).
    bool isComputingArrangement() const { return m_arrangeInFlight; }

    // --- selection and scroll targets
    const QSet<QString>& selected() const { return m_selected; }
    void setSelected(const QSet<QString>& selected);
    const std::optional<QString>& selection() const { return m_selection; }
    void setSelection(const std::optional<QString>& id);
    const std::optional<QString>& selectionAnchor() const { return m_selectionAnchor; }
    bool hasSelection() const { return m_hasSelection; }
    const std::optional<QString>& scrollTarget() const { return m_scrollTarget; }
    void setScrollTarget(const std::optional<QString>& id);
    const std::optional<QPointF>& scrollTargetAnchor() const { return m_scrollTargetAnchor; }
    void setScrollTargetAnchor(const std::optional<QPointF>& anchor);
    const std::optional<FileItem>& shelfPick() const { return m_shelfPick; }
    void setShelfPick(const std::optional<FileItem>& item);

    void select(const FileItem& item, bool extending, bool toggling);
    void pick(const FileItem& item);
    void moveSelection(int offset, bool extending);
    void selectAllVisible();
    std::optional<FileItem> selectedItem() const;
    // The record of `path`: its shown row, else the listing's record; none when neither has it.
    std::optional<FileItem> itemFor(const QString& path) const;
    QList<FileItem> selectedItems() const;
    QStringList selectedURLs() const;
    QStringList actionTargets(const FileItem& including) const;

    // --- deep search
    const std::optional<QList<FileItem>>& deepResults() const { return m_deepResults; }
    void setDeepResults(const std::optional<QList<FileItem>>& results);
    bool isSearchingDeep() const { return m_isSearchingDeep; }
    void runDeepSearch();
    void cancelDeepSearch();
    // The search field's clear button.
    void clearSearch();

    // --- list viewport
    void viewportChanged(const ViewportBand& band);
    const ViewportBand& band() const { return m_band; }

    // --- media probes and thumbnail warm-up (BrowserProbes.cpp)
    static constexpr int probeLimit = 3;
    static constexpr int requestLimit = 240;
    static constexpr int openingWarmRows = 240;
    static constexpr int openingWarmDraw = 60;
    static constexpr int prewarmRows = 48;
    static constexpr std::chrono::seconds prewarmInterval{60};
    const QSet<QString>& probed() const { return m_probed; }
    const QSet<QString>& probing() const { return m_probing; }
    const QStringList& requested() const { return m_requested; }
    // Asks for the facts of one playable record (a row shown, the details panel, the player).
    void ensureMetadata(const FileItem& item);
    // A fresh tempo analysis of one record ("Analyse BPM Again").
    void reanalyzeBPM(const FileItem& item);
    // Lists the first rows of folders about to be opened and warms their thumbnails, after
    // `patience`; a folder is listed at most once a minute. cancelPrewarm() stops it (hover ended).
    void prewarm(const QStringList& folders, int draw, std::chrono::milliseconds patience);
    void cancelPrewarm();
    // Positions first..last in the order probes and warm-ups take them for `band`: nearest the
    // screen first, rows behind the scrolling direction counting three times their distance.
    static QList<int> byRowPriority(int first, int last, const ViewportBand& band);

    // --- paste and drops (BrowserTransfers.cpp); the Trash question is the window's (WindowPresenter)
    // Whether the window can take files into its shown folder (not favourites, dashboard, collection).
    bool canReceiveFiles() const;
    // Puts files on the clipboard for copying or cutting.
    static void copyToPasteboard(const QStringList& paths, bool cut);
    // Copies the clipboard's files into `into` (none: the shown folder, when it can receive files);
    // moves them when `moving` or when another program (or this one) cut them. The clipboard is
    // parsed off the main thread; the jobs are submitted, or the notice raised for a clipboard too
    // large to read, when it ends (pasteEnded).
    void paste(bool moving, const std::optional<QString>& into = std::nullopt);
    // Dropped files into `folder`: copies and moves for the operation queue. `copyModifier` none:
    // the drop collector's captured state, else the keyboard's now.
    void receiveDrop(const QStringList& paths, const QString& folder, std::optional<bool> copyModifier = std::nullopt);

    // --- collection view (BrowserCollections.cpp)
    void showCollection(const QString& id);
    void loadCollection();
    void addToCollection(const QString& id, const QStringList& paths);
    void removeFromCollection(const QStringList& paths);

    // --- places: favourites, library and devices (BrowserPlaces.cpp)
    static constexpr const char* favoritesKey = "QVR.favorites";
    static constexpr const char* pinnedDefaultsKey = "QVR.pinnedFolders";
    static constexpr const char* orderDefaultsKey = "QVR.libraryOrder";
    const QList<Place>& library() const { return m_library; }
    const QList<Place>& devices() const { return m_devices; }
    const QStringList& favorites() const { return m_favorites; }
    bool isFavorite(const QString& path) const { return m_favoriteSet.contains(path); }
    void toggleFavorite(const QString& path);
    // Pins a folder the user chose; a folder already in the library is only opened.
    void pinFolder(const QString& path);
    void removePinned(const Place& place);
    void reorder(int from, int to);
    void persistLibrary();
    // Unmounts and ejects a device off the main thread; a failure emits ejectFailed.
    void eject(const Place& place);
    void refreshDevices(const std::optional<QString>& unmounted = std::nullopt);
    // Rewrites the favourites and the pinned folders after moves made by file operations.
    void relocatePlaces(const PathRelocation& relocation);
    void loadFavorites();
    // Reads a device's capacity off the main thread (a hung mount never blocks the window);
    // deviceSpaceChanged follows. The last reading, none before the first.
    void readSpace(const QString& placeId);
    std::optional<Volumes::Capacity> space(const QString& placeId) const
    {
        const auto found = m_space.constFind(placeId);   // none until read (value() would give zeros)
        return found == m_space.cend() ? std::nullopt : std::optional<Volumes::Capacity>(*found);
    }
    static QString symbolFor(const QString& path);

Q_SIGNALS:
    void locationChanged();
    void itemsChanged();
    void isLoadingChanged();
    void loadErrorChanged();
    void queryChanged();
    void deepResultsChanged();
    void isSearchingDeepChanged();
    void sortChanged();
    void ascendingChanged();
    void showHiddenChanged();
    void kindFilterChanged();
    void viewModeChanged();
    void selectedChanged();
    void selectionChanged();
    void selectionAnchorChanged();
    void hasSelectionChanged();
    void scrollTargetChanged();
    void scrollTargetAnchorChanged();
    void shelfPickChanged();
    void paneChanged();
    void isFavoritesViewChanged();
    void showStorageChanged();
    void showDuplicatesChanged();
    void activeCollectionChanged();
    void historyChanged();
    void visibleItemsChanged();
    void visibleCountChanged();
    void statsChanged();
    void hasAudioChanged();
    void coverCandidatesChanged();
    void pendingSelectionChanged();
    void canReceiveFilesChanged();
    void probedChanged();
    void libraryChanged();
    void devicesChanged();
    void favoritesChanged();
    void deviceSpaceChanged(const QString& placeId);
    // An eject failed: `message` is the alert's title ("Could not eject “name”"), `detail` the reason.
    void ejectFailed(const QString& message, const QString& detail);
    // A paste request was handled: its jobs are in the queue, or it had nothing to paste.
    void pasteEnded();

private:
    struct ListingRun;
    struct CountRun;

    // navigation
    void record(const Stop& stop);
    void go(const Stop& stop);
    QString canonicalLocation() const;

    // listing
    void onListingEvent(quint64 runId, std::optional<ListingEvent> event);
    void pumpListing();
    void endListing();
    // Cancels the folder listing and the counts (a gathered listing takes their place).
    void stopListing();
    // Leaves what belonged to the last listing (search, selection, error, kind filter, dashboard
    // panes) before favourites or a collection are gathered.
    void clearForGatheredListing();
    bool isCurrent(const ListingRun& run) const;
    void applyPendingSelection(const QString& runLocation, const QList<FileItem>& records);
    void setLoading(bool loading);
    void setLoadError(const std::optional<QString>& error);
    void setPendingSelection(const std::optional<QSet<QString>>& paths);
    void appendItems(const QList<FileItem>& records);
    void itemsPatched();
    QList<QList<FileItem>> itemParts();

    // navigate() but for its listing.
    void showFolder(const QString& target, bool recordHistory);
    // following the shown folder (BrowserFollow.cpp)
    void watchShownFolder();
    void stopWatchingFolder();
    void onFolderChanged(quint64 watch);
    void relistForChange();

    // counts
    void countNext(quint64 runId);
    void onCountResult(quint64 runId, const QString& id, bool isPackage, std::optional<qint64> value);
    void scheduleTrailingFlush();
    bool flushDue() const;

    // arrangement
    void adopt(Arranged arranged);
    void arrangeInBackground();

    // selection
    void selectedDidChange(const QSet<QString>& old);
    // The shown row of `id`, checked against the rows (none when it is not shown).
    std::optional<int> visibleRow(const QString& id) const;

    // probes and warm-ups
    void pumpProbes();
    bool wants(const FileItem& item) const;
    bool startProbe(const FileItem& item);
    void resetProbes();
    void warmThumbnails(const ViewportBand& band);
    void warmOpening(const QList<FileItem>& rows);
    void setProbed(const QSet<QString>& probed);

    // places
    void loadPlaces();
    void setLibrary(const QList<Place>& library);
    void setDevices(const QList<Place>& devices);
    void setFavorites(const QStringList& favorites);
    void watchRelocations();

    BrowserSettingsSource m_settingsSource;
    BrowserServices m_services;
    std::shared_ptr<Mailbox> m_mailbox;

    QString m_location;
    QList<FileItem> m_items;
    // `items` as the shared lists it was assembled from (the listing's batches), so that a background
    // arrangement takes the listing so far without copying it, and a batch appended meanwhile does
    // not copy it either. Dropped when records are patched in place; then `items` is the one part.
    QList<QList<FileItem>> m_itemParts;
    bool m_itemPartsCurrent = true;
    QHash<QString, int> m_itemIndex;
    bool m_isLoading = false;
    std::optional<QString> m_loadError;
    QString m_query;
    std::optional<QList<FileItem>> m_deepResults;
    QHash<QString, int> m_deepIndex;
    // The selection less what neither the folder nor the deep results list any more.
    QSet<QString> selectedStillListed() const;
    // Lets go of the selected paths that are no longer listed (a listing read again, new deep results).
    void keepSelectionListed();
    bool m_isSearchingDeep = false;
    CancelToken m_deepSearchTask;
    quint64 m_deepSearchRun = 0;
    SortField m_sort = SortField::name;
    bool m_ascending = true;
    bool m_showHidden = false;
    bool m_hiddenSetting = false;   // the hidden-files setting as followHiddenSetting() last read it
    std::optional<FileKind> m_kindFilter;
    ViewMode m_viewMode = ViewMode::list;

    QSet<QString> m_selected;
    std::optional<QString> m_selection;
    std::optional<QString> m_selectionAnchor;
    bool m_hasSelection = false;
    std::optional<QString> m_scrollTarget;
    std::optional<QPointF> m_scrollTargetAnchor;
    std::optional<FileItem> m_shelfPick;

    PaneContent m_pane;

    QList<Stop> m_history;
    int m_historyIndex = -1;
    bool m_restoringHistory = false;
    bool m_historyPaused = false;
    mutable std::optional<QPair<QString, QString>> m_canonicalLocationCache;

    std::unique_ptr<ListingRun> m_loadTask;
    quint64 m_listingRuns = 0;
    std::chrono::milliseconds m_listingInterval{FolderReader::batchIntervalMs};
    std::optional<QSet<QString>> m_pendingSelection;

    std::unique_ptr<FileEvents> m_folderWatch;
    quint64 m_folderWatches = 0;        // a change reported by an older watch is dropped
    bool m_changedWhileListing = false; // re-list once the running listing ends
    quint64 m_followedChanges = 0;

    std::unique_ptr<CountRun> m_countTask;
    quint64 m_countRuns = 0;
    QHash<QString, qint64> m_pendingCounts;
    QHash<QString, qint64> m_pendingSizes;
    QHash<QString, MediaInfo> m_pendingMedia;
    std::optional<std::chrono::steady_clock::time_point> m_lastCountFlush; // none: the distant past
    QTimer m_trailingFlush;

    QList<FileItem> m_visibleItems;
    int m_visibleCount = 0;
    QHash<QString, int> m_visibleIndex;
    FolderStats m_stats;
    QList<FileItem> m_audioQueue;
    QHash<QString, int> m_audioQueueIndex;
    bool m_hasAudio = false;
    QList<FileItem> m_coverCandidates;
    QTimer m_arrangeTask;
    quint64 m_arrangeGeneration = 0;
    QList<QList<FileItem>> m_arrangeSource; // captured by the pending deferred arrangement
    Arrangement m_arrangePlan;
    bool m_arrangeInFlight = false;
    CancelToken m_arrangeStale; // set once the running background arrangement can only be dropped
    bool m_arrangeDeferred = false; // a request arrived while an arrangement was computing
    quint64 m_adoptions = 0;
    QTimer m_resortTask;

    ViewportBand m_band;
    QSet<QString> m_probed;
    QSet<QString> m_probing;
    QStringList m_requested;
    CancelToken m_warmTask;
    CancelToken m_openingWarm;
    CancelToken m_speculation;
    QHash<QString, std::chrono::steady_clock::time_point> m_speculated;

    QList<Place> m_library;
    QList<Place> m_devices;
    QStringList m_favorites;
    QSet<QString> m_favoriteSet;
    MountWatch* m_mountWatch = nullptr;
    QHash<QString, Volumes::Capacity> m_space;
    QSet<QString> m_spaceReading;
    quint64 m_collectionRuns = 0;
};

} // namespace qm
