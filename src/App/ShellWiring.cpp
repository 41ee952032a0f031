#include "App/ShellWiring.h"
#include "Platform/WorkPool.h"

#include "Core/Media/MediaProbe.h"
#include "Core/Media/MediaControls.h"
#include "Core/Media/NowPlayingCover.h"
#include "Core/Media/PlayerEngine.h"
#include "Core/Media/ScreenSaverInhibit.h"
#include "Core/DashboardGrid/DashboardActions.h"

#include <QApplication>
#include <QDBusConnection>
#include <QWindow>

#include "App/CoverWiring.h"
#include "App/FolderViewWiring.h"
#include "App/PaletteWiring.h"
#include "App/ShortcutWiring.h"
#include "Core/Palette/PaletteServices.h"
#include "App/AlertWiring.h"
#include "App/IndexWiring.h"
#include "Core/Alerts/FolderWatch.h"
#include "App/MenuBarController.h"
#include "Core/Account/Account.h"
#include "Core/Account/SettingsSync.h"
#include "Core/Archive/ArchiveService.h"
#include "Core/Browser/Browser.h"
#include "Core/Duplicates/DuplicateReview.h"
#include "Core/FolderView/FileActions.h"
#include "Core/FolderView/FolderViewServices.h"
#include "Core/History/HistoryStore.h"
#include "Core/IndexService/StorageIndex.h"
#include "Core/Operations/CopyQueue.h"
#include "Core/Operations/FileOperationQueue.h"
#include "Core/Settings/AppSettings.h"
#include "Core/Settings/SerialWriter.h"
#include "Core/Settings/SettingsChanges.h"
#include "Core/Stores/CollectionStore.h"
#include "Core/Stores/ControlPanelStore.h"
#include "Core/Stores/ShelfServices.h"
#include "Core/Stores/ShelfStore.h"
#include "Core/Stores/StoreFormat.h"
#include "Core/Thumbnails/ThumbnailCache.h"
#include "Core/Thumbnails/ThumbnailStore.h"
#include "Core/Trash/TrashPolicy.h"
#include "Core/Tour/ProductTourFlow.h"
#include "Core/Window/WindowPresenter.h"
#include "Models/FileItem.h"
#include "Platform/Defaults.h"
#include "Platform/OwnFolder.h"
#include "Platform/OwnFileWriter.h"
#include "Platform/Paths.h"
#include "Platform/TransferLeftovers.h"
#include "Views/Components/CollectionCoverModel.h"
#include "Views/DragBadgeWindow/DragBadgePresenter.h"
#include "Core/Browser/DragSession.h"
#include "Views/RootView/RootPrompts.h"
#include "Views/Charts/ChartVisibility.h"
#include "Views/Sidebar/RowHover.h"
#include "Views/SettingsView/FolderChooser.h"
#include "Views/Shell/ListViewport.h"

#include <QDir>
#include <QAbstractItemView>
#include <QFileDialog>
#include <QFileInfo>
#include <QThreadPool>

#include <utility>

namespace qm {

namespace {
Browser& browser() { return Browser::shared(); }

FileOperationQueue& operations() { return FileOperationQueue::shared(); }

// The title of the Redo item: the kind of the work it brings back (an undone copy reads "Redo Copy").
QString redoTitle(const FileOperationQueue& queue, const OperationRecord& record)
{
    if (record.reverses) {
        for (const OperationRecord& other : queue.history()) {
            if (other.id == *record.reverses)
                return redoMenuTitle(other.kind);
        }
    }
    return redoMenuTitle(record.kind);
}

// The desktop's file chooser for a collection's cover: one picture file, no folders.
std::optional<QString> chooseCoverPicture(const QString& prompt, const QString& message)
{
    QFileDialog dialog(nullptr, message, QDir::homePath());
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setLabelText(QFileDialog::Accept, prompt);
    // One filter of every picture a cover can be, as the sidebar's chooser offers: a filter per
    // format would open on the first in the alphabet (BMP) and hide the PNG and JPEG files.
    dialog.setNameFilters(CollectionStore::coverPictureFilters());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

// The settings panes' folder chooser where no portal answers: the dialog drawn by Qt itself, whose
// lists take several folders at once (the desktop's own dialog gives one).
void chooseFolders(const QString& title, FolderChooser::Done done)
{
    auto* dialog = new QFileDialog(nullptr, title, QDir::homePath());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setFileMode(QFileDialog::Directory);
    for (QAbstractItemView* list : dialog->findChildren<QAbstractItemView*>())
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done](int result) {
        done(result == QDialog::Accepted ? dialog->selectedFiles() : QStringList());
    });
    dialog->open();
}

// "Choose…" of a single stored folder where no portal answers: the desktop's own dialog for one
// folder, starting in the stored one.
void chooseOneFolder(const QString& title, const QString& startIn, FolderChooser::Done done)
{
    const QString start = !startIn.isEmpty() && QFileInfo(startIn).isDir() ? startIn : QDir::homePath();
    auto* dialog = new QFileDialog(nullptr, title, start);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setLabelText(QFileDialog::Accept, title);
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done](int result) {
        done(result == QDialog::Accepted ? dialog->selectedFiles().mid(0, 1) : QStringList());
    });
    dialog->open();
}

// The menu-bar item and the thumbnail cache follow the settings they act on (the index subscribes in
// IndexWiring). Once per process: a second wiring adds no second call.
void subscribeToSettings()
{
    static bool subscribed = false;
    if (std::exchange(subscribed, true))
        return;
    SettingsChanges& changes = SettingsChanges::shared();
    QObject::connect(&changes, &SettingsChanges::menuBarApplied, &changes,
                     [](bool on) { MenuBarController::shared().setEnabled(on); });
    QObject::connect(&changes, &SettingsChanges::thumbnailDiskUnwanted, &changes,
                     [] { ThumbnailCache::shared().emptyDisk(); });
}

} // namespace

// The desktop's media keys and player controls, once per process, on the session bus (none: off).
static MediaControls* g_shellWiringMediaControls = nullptr;

const MediaControls* shellMediaControls()
{
    return g_shellWiringMediaControls;
}

// Raise brings the main window forward; the cover is the 40-point thumbnail when memory holds it.
static void shellWiringStartMediaControls()
{
    if (g_shellWiringMediaControls)
        return;
    auto* controls = new MediaControls(PlayerEngine::shared(), QDBusConnection::sessionBus(), qApp);
    g_shellWiringMediaControls = controls;
    // A film playing in view keeps the screensaver away, until pause, minimise or stop.
    auto* inhibit = new ScreenSaverInhibit(PlayerEngine::shared(), QDBusConnection::sessionBus(), qApp);
    const auto mainWindow = [] {
        for (QWindow* w : QGuiApplication::topLevelWindows()) {
            if (w->objectName() == QLatin1String("mainWindow"))
                return w;
        }
        return static_cast<QWindow*>(nullptr);
    };
    inhibit->setMinimised([mainWindow] {
        QWindow* w = mainWindow();
        return w && (w->windowStates() & Qt::WindowMinimized);
    });
    if (QWindow* w = mainWindow())
        QObject::connect(w, &QWindow::windowStateChanged, inhibit, &ScreenSaverInhibit::update);
    controls->setRaise([mainWindow] {
        if (QWindow* w = mainWindow()) {
            w->showNormal();
            w->raise();
            w->requestActivate();
        }
    });
    // The cover: the file's thumbnail (its own art) or its folder's picture, drawn by the thumbnail
    // cache (in its helper process) and taken from its memory.
    NowPlayingCover::Port port;
    port.cached = [](const QString& path) {
        const std::optional<Artwork> art = ThumbnailCache::shared().cachedPreview(path, 40);
        return art && !art->isIcon ? art->image : QImage();
    };
    port.render = [](const QString& path, QObject* context, std::function<void(bool)> done) {
        ThumbnailCache::shared().preview(path, 40, context, [done = std::move(done)](std::optional<Artwork> art) {
            done(art && !art->isIcon && !art->image.isNull());
        });
    };
    auto* cover = new NowPlayingCover(std::move(port), controls);
    controls->setCover([cover](const QString& path) { return cover->png(path); });
    controls->setCoverFetch([cover](const QString& path, std::function<void()> arrived) { cover->fetch(path, std::move(arrived)); });
}

void startProductTour()
{
    // The tour locks the window through its presenter while it runs.
    ProductTourFlow& tour = ProductTourFlow::shared();
    tour.setPresenter(&WindowPresenter::of(browser()));
    tour.start(true);
}

ShellServices wireApplication()
{
    wireFolderViewServices(FolderViewServices::shared());
    wirePaletteServices(PaletteServices::shared());
    FileActions::shared().setBrowser(Browser::shared());
    // The shelf's "Move here" is the file actions' move (before the shelf store is made with the table).
    ShelfServices::shared().submitMove = [](const QStringList& paths, const QString& folder) {
        return FileActions::shared().move(paths, folder);
    };
    // The dashboard cards' file actions act in the window's browser.
    DashboardActions::shared().browser = &Browser::shared();
    FolderChooser::shared().setAsk(FolderChooser::portalThen(chooseFolders));
    FolderChooser::shared().setAskOne(FolderChooser::portalThenOne(chooseOneFolder));
    return makeShellServices();
}

ShellServices makeShellServices()
{
    ShellServices s;
    // Before anything makes the shared index: without it the index reads no volume and builds no
    // dashboard.
    IndexWiring::install();
    AlertWiring::install();
    installShortcutList();
    subscribeToSettings();
    s.reconfigureFolderWatch = [] { FolderWatch::shared().reconfigure(); };
    // The dashboard cards' file actions: the desktop's beep for a path gone. Making the services makes no
    // browser (it would navigate and overwrite the stored last folder); the wiring hands it over.
    DashboardActions::shared().beep = [] { QApplication::beep(); };
    DashboardActions::shared().bringUpMainWindow = [] {
        if (MenuBarController::shared().isPanelOpen())
            MenuBarController::shared().openMainWindow();
    };
    DashboardActions::shared().closePanel = [] {
        if (MenuBarController::shared().isPanelOpen())
            MenuBarController::shared().close(false);
    };
    s.sweepThumbnails = [] { ThumbnailStore::shared().sweep(false); };
    CollectionCoverModel::setChooser(chooseCoverPicture);
    installCoverSources();
    s.prefetchIcon = [](const QString& path, int side) { ThumbnailCache::shared().icon(path, side, true); };

    s.menuBarEnabled = [] { return AppSettings::shared().menuBarEnabled(); };
    s.rowIconSide = [] {
        switch (AppSettings::shared().density()) {
        case Density::comfortable: return 40;
        case Density::compact: return 24;
        case Density::standard: break;
        }
        return 36;
    };
    s.flushSettings = [] {
        AppSettings::shared().flushPendingWrites();
        Defaults::shared().flush();   // the browser's own keys (the last folder) as well
    };
    s.startSettingsSync = [] {
        // The program's account (unavailable in a build without a backend), unless one was installed
        // before launch. The sync is off until it is signed in; a run follows the program becoming
        // the active one, and the network coming back after a failed run.
        if (!SyncAccount::installed())
            SyncAccount::install(&Account::shared());
        static QMetaObject::Connection becameActive;
        SettingsSync& sync = SettingsSync::shared();
        QObject::disconnect(becameActive);
        becameActive = QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, &sync,
                                        [&sync](Qt::ApplicationState state) {
                                            if (state == Qt::ApplicationActive)
                                                sync.applicationBecameActive();
                                        });
    };
    s.startTrashAutoEmptying = [] { TrashPolicy::startAutoEmptying(); };
    s.sweepTransferLeftovers = [] {
        workPool().start([] {
            TransferLeftovers::sweepRecorded();
            OwnFileWriter::sweepLeftovers({Paths::supportFolder(), Paths::cacheFolder(), Paths::configFolder()});
        });
        ArchiveService::shared().reportUnfinished();
    };
    s.drainWriters = [] {
        // The history belongs to the index; a program that never made the index has none to write.
        if (StorageIndex::existing())
            HistoryStore::shared().flush();
        if (ControlPanelStore* panel = ControlPanelStore::existing())
            panel->flush();
        // Cover pictures are written on the collections' own queue, before their list is saved.
        if (CollectionStore* collections = CollectionStore::existing())
            collections->drain();
        // The index's writer may be folding its journal into the file: that stops, the quit
        // appends to the journal instead.
        StorageIndex::stopFoldsIfCreated();
        SerialWriter::drainAll();
    };
    s.flushIndex = [] { StorageIndex::flushIfCreated(); };

    s.readInputs = [](CommandInputs& in) {
        const Browser& b = browser();
        // What shows over the window, as its presenter answers: a key or a menu item never acts
        // behind a sheet, a question or a prompt.
        const WindowPresenter& window = WindowPresenter::of(b);
        in.contentBlocked = window.blocksContent();
        in.modal = window.isModal();
        in.commandCenterShown = window.showCommandCenter();
        in.showStorage = b.showStorage();
        in.showDuplicates = b.showDuplicates();
        in.hasSelection = b.hasSelection();
        in.canReceiveFiles = b.canReceiveFiles();
        in.copyQueueHasEntries = CopyQueue::shared().count() > 0;
        const FileOperationQueue& queue = operations();
        const auto undoable = queue.undoable();
        in.undoTitle = undoable ? undoMenuTitle(undoable->kind) : QString();
        const auto redoable = queue.redoable();
        in.redoTitle = redoable ? redoTitle(queue, *redoable) : QString();
    };
    // The quit question's count of running jobs comes from the file-operation queue.
    s.activeJobCount = [] { return int(operations().active().size()); };
    s.bindWindowModel = [](MainWindowModel& model) {
        Browser& b = browser();
        const auto update = [&model, &b] {
            model.setShowStorage(b.showStorage());
            model.setShowDuplicates(b.showDuplicates());
            model.setLocation(b.location());
            const QStringList selected = b.selectedURLs();
            model.setSelectedPath(selected.isEmpty() ? QString() : selected.first());
        };
        QObject::connect(&b, &Browser::locationChanged, &model, update);
        QObject::connect(&b, &Browser::paneChanged, &model, update);
        QObject::connect(&b, &Browser::hasSelectionChanged, &model, update);
        // What shows over the window decides which commands can run: the menus read them again.
        QObject::connect(&WindowPresenter::of(b), &Presenter::changed, &model, &MainWindowModel::changed);
        update();
        QStringList problems;
        for (const QString& top : {Paths::configFolder(), Paths::supportFolder(), Paths::cacheFolder()}) {
            const QString problem = OwnFolder::topFolderProblem(top);
            if (!problem.isEmpty())
                problems << problem;
        }
        if (!problems.isEmpty())
            model.setFoldersNotice(QObject::tr("Settings cannot be saved. %1").arg(problems.join(QLatin1Char(' '))));
        // A settings file that can no longer be written (a full or read-only disk) is said once for
        // the run of failed writes; the store keeps trying with each change.
        Defaults& defaults = Defaults::shared();
        const auto unsaved = [&model](const QString& reason) {
            model.setFoldersNotice(QObject::tr("Settings cannot be saved. %1").arg(reason),
                                   QObject::tr("Changes last until Quillmoor quits. Free some space on the disk, or make the folder writable."));
        };
        QObject::connect(&defaults, &Defaults::writeFailed, &model, unsaved);
        if (!defaults.writeError().isEmpty())
            unsaved(defaults.writeError());
    };
    s.listFirstFolder = [] { browser().listFirstFolder(); };
    s.mainWindowShown = [] {
        // The main window's first view creates the index, and tells it whether the dashboard shows.
        StorageIndex& index = StorageIndex::shared();
        followFileNames(index);
        Browser& b = browser();
        index.setDashboardOnScreen(b.showStorage());
        QObject::connect(&b, &Browser::showStorageChanged, &index, [&index, &b] { index.setDashboardOnScreen(b.showStorage()); });
        ChartVisibility::shared().follow(&index);
        ListViewport::shared().addListener([](const ListViewport::Band& band) {
            browser().viewportChanged({band.visibleFirst, band.visibleLast, band.first, band.last, band.direction});
        });
        shellWiringStartMediaControls();
        // The stores of paths exist from the first window on, so that every batch of moves reaches them.
        CollectionStore::shared();
        ShelfStore::shared();
        CopyQueue::shared();
    };
    const auto toggleSection = [](ControlPanelStore::Section section) {
        ControlPanelStore& panel = ControlPanelStore::shared();
        if (panel.isShowing(section))
            panel.hide(section);
        else
            panel.reveal(section);
    };
    s.toggleControlPanel = [] { ControlPanelStore::shared().toggleOpen(); };
    s.toggleShelf = [toggleSection] { toggleSection(ControlPanelStore::Section::shelf); };
    s.toggleOperations = [toggleSection] { toggleSection(ControlPanelStore::Section::operations); };
    s.addToCopyQueue = [](const QStringList& paths) { CopyQueue::shared().add(paths); };
    // The copy-queue sheet lists the queue and prunes what is gone when it opens.
    s.pickFromCopyQueue = [] { CopyQueue::shared().setPicking(true); };

    s.windowBrowser = [] { return static_cast<QObject*>(&browser()); };
    s.selectedPaths = [] { return browser().selectedURLs(); };
    s.showStorage = [] { browser().setShowStorage(true); };
    s.showDashboard = [] { browser().showDashboard(); };
    s.showCollection = [](const QString& id) { browser().showCollection(id); };
    // The drag session ends the shelf's wait for a drag when a drag is over, and clears the one
    // hovered sidebar row.
    DragSession::Hooks drag;
    drag.shelfIsCatchingDrag = [] { return ShelfStore::shared().isCatchingDrag(); };
    drag.shelfEndCatchingDrag = [] { ShelfStore::shared().endCatchingDrag(); };
    drag.clearRowHover = [] { RowHover::shared().clear(); };
    // The badge of a drag floats in a window of its own that follows the pointer.
    drag.showBadge = [](const QStringList& paths, const std::optional<QString>& grabbed) {
        DragBadgePresenter::shared().show(paths, grabbed);
    };
    drag.hideBadge = [] { DragBadgePresenter::shared().hide(); };
    DragSession::shared().setHooks(std::move(drag));
    s.collections = [] {
        std::vector<std::pair<QString, QString>> list;
        for (const FileCollection& c : CollectionStore::shared().collections())
            list.emplace_back(StoreFormat::uuidText(c.id), c.name);
        return list;
    };
    s.navigate = [](const QString& folder) { browser().navigate(folder, true); };
    s.revealInApp = [](const QString& file) {
        if (!FileItem::make(file))
            return false;
        browser().revealInApp(file);
        return true;
    };
    s.isPlayable = [](const QString& file) {
        const auto item = FileItem::make(file);
        return item && item->kind.isPlayable();
    };
    // "Find Duplicates…": the duplicates pane takes the main pane and a scan of the index's large
    // files starts; the pane follows its progress and shows the groups when it ends.
    s.startDuplicateScan = [] {
        browser().setShowStorage(true);
        browser().setShowDuplicates(true);
        DuplicateReview::startScan(true);
        DuplicateReview::shared().sync(true);
    };
    s.markAllDuplicates = [] { DuplicateReview::shared().markAllDuplicates(); };
    s.focusedDuplicateCopy = [] {
        const std::optional<DuplicateCopy> copy = DuplicateReview::shared().focusedCopy();
        return copy ? copy->entry.path : QString();
    };
    s.selectAllVisible = [] { browser().selectAllVisible(); };
    s.toggleCommandCenter = [] {
        WindowPresenter& window = WindowPresenter::of(browser());
        window.setShowCommandCenter(!window.showCommandCenter());
    };
    s.startTour = startProductTour;
    s.mainWindowClosing = [] { ProductTourFlow::shared().finish(); };
    s.goBack = [] { browser().goBack(); };
    s.goForward = [] { browser().goForward(); };
    s.goUp = [] { browser().goUp(); };
    // "--play FILE" and an open request for a song: its facts first (the bar shows them), then alone.
    s.play = [](const QString& file) {
        const auto item = FileItem::make(file);
        if (!item)
            return;
        MediaProbe::shared().info(item->path, item->kind, false, [item = *item](std::optional<MediaInfo> info) mutable {
            if (info)
                item.media = *info;
            PlayerEngine::shared().play(item, {item});
        });
    };
    // Space: closes the preview when it is up, else pauses or resumes what plays, else previews the
    // one selected file.
    s.togglePlayback = [] {
        WindowPresenter& window = WindowPresenter::of(browser());
        if (window.previewItem()) {
            window.setPreviewItem(std::nullopt);
            return;
        }
        PlayerEngine& player = PlayerEngine::shared();
        if (player.hasCurrent()) {
            player.togglePlayPause();
            return;
        }
        const QList<FileItem> selected = browser().selectedItems();
        if (selected.size() == 1 && !selected.front().isDirectory)
            FileActions::shared().preview(selected.front());
    };
    s.preview = [](const QString& path) {
        const auto item = FileItem::make(path);
        if (!item)
            return false;
        FileActions::shared().preview(*item);   // the row menu's Preview
        return true;
    };
    return s;
}

} // namespace qm
