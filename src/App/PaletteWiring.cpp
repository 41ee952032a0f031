/*
 * Connects the command palette to the rest of the application: what it reads, what a chosen row
 * does and how file names are looked up. wirePaletteServices() installs the callbacks, where
 * paletteWiringRead() gathers the state into one value and paletteWiringRun() sends an id on by
 * its prefix. The list of indexed files is costly, so it is kept between readings and dropped when
 * the palette closes. File names take another path: followFileNames() publishes the index's name
 * table and gives the search a lookup that runs on worker threads. That table pointer is shared
 * between threads and is reached under its mutex.
 */
#include "App/PaletteWiring.h"

#include "App/MenuBarController.h"
#include "App/ShellWiring.h"
#include "Core/Archive/ArchiveService.h"
#include "Core/Appearance/ContrastPreference.h"
#include "Core/Browser/Browser.h"
#include "Core/Dashboard/DashboardSnapshot.h"
#include "Core/Dashboard/ProjectFigures.h"
#include "Core/DashboardGrid/DashboardContents.h"
#include "Core/DashboardGrid/DashboardJump.h"
#include "Core/DashboardGrid/GridDesign.h"
#include "Core/Duplicates/DuplicateReview.h"
#include "Core/FolderView/FileActions.h"
#include "Core/FolderView/FileClickDispatcher.h"
#include "Core/FolderView/FolderViewServices.h"
#include "Core/Index/StorageScanner.h"
#include "Core/IndexService/StorageIndex.h"
#include "Core/Media/PlayerEngine.h"
#include "Core/Operations/CopyQueue.h"
#include "Core/Operations/FileOperationQueue.h"
#include "Core/Operations/OperationModel.h"
#include "Core/IndexService/FileNameIndex.h"
#include "Core/Palette/FileNameSearch.h"
#include "Core/Palette/PaletteServices.h"
#include "Core/Palette/PaletteText.h"
#include "Core/Settings/AppSettings.h"
#include "Core/Settings/SettingEnums.h"
#include "Core/Stores/CollectionStore.h"
#include "Core/Stores/ControlPanelStore.h"
#include "Core/Stores/ShelfStore.h"
#include "Core/Settings/StoreFormat.h"
#include "Core/Time/DayIndex.h"
#include "Core/Window/WindowPresenter.h"
#include "Platform/FilePasteboard.h"
#include "Platform/TerminalLauncher.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <mutex>

namespace qm {

namespace {

Browser& paletteWiringBrowser()
{
    return Browser::shared();
}

// The selection the commands act on: the browser's while the file list is in front, else none.
QStringList paletteWiringSelection()
{
    const Browser& b = paletteWiringBrowser();
    return b.showStorage() || b.showDuplicates() ? QStringList() : b.selectedURLs();
}

QString paletteWiringTarget()
{
    // Exactly one selected item is the target. With none or several, or with the dashboard or
    // duplicates in front, it is the folder being browsed.
    const QStringList selection = paletteWiringSelection();
    return selection.size() == 1 ? selection.front() : paletteWiringBrowser().location();
}

// The files as the index knows them now (a fold held back while the dashboard is hidden counts, as
// for the status bar's count), their names folded: made again only when the index's working
// snapshot or the duplicate floor changed, not at every key: a 1M-file home lists about 117,000
// sizable files, and gathered and looked up on disk at every palette step they made each key take
// seconds. Whether a file is still there is asked only of the few a query matches
// (`PaletteInputs::present`). Kept while a palette is open, let go when one closes.
struct PaletteWiringIndexFiles {
    // The index, its revision and the floor together form the key of the cache. An empty cache has
    // a null index, which matches no real one, so the first reading always gathers.
    const StorageIndex* index = nullptr;
    quint64 revision = 0;
    qint64 floor = -1;
    QList<PaletteInputs::FileInput> files;

    static PaletteWiringIndexFiles& made()
    {
        static PaletteWiringIndexFiles kept;   // main thread only, as every palette reading
        return kept;
    }
};

QList<PaletteInputs::FileInput> paletteWiringIndexFiles(const StorageIndex& index)
{
    PaletteWiringIndexFiles& made = PaletteWiringIndexFiles::made();
    const qint64 floor = StorageScanner::storedDuplicateCandidateSize();
    // All three must match. The floor is a stored setting that can change while the index keeps
    // its revision, and it decides which duplicate candidates are listed.
    if (made.index == &index && made.revision == index.revision() && made.floor == floor)
        return made.files;
    QList<PaletteInputs::FileInput> files;
    const StorageSnapshot& working = index.working();
    const auto add = [&files](const FileEntry& entry) {
        // The name is folded once here, so matching a query need not fold it again at each key.
        files.append({entry.path, entry.kind, PaletteCatalogue::foldedFileName(entry.path)});
    };
    for (const FileEntry& entry : working.notable)
        add(entry);
    for (const FileEntry& entry : working.duplicateCandidates(floor))
        add(entry);
    made = {&index, index.revision(), floor, std::move(files)};
    // QList shares its data, so handing out the list does not copy the entries.
    return made.files;
}

// Gathers one snapshot of the state from the shared stores. Fields whose source is absent, such as
// the active shelf or the current track, keep their defaults.
PaletteInputs paletteWiringRead()
{
    Browser& b = paletteWiringBrowser();
    PaletteInputs in;
    in.showStorage = b.showStorage();
    in.showDuplicates = b.showDuplicates();
    in.location = b.location();
    in.selection = b.selectedURLs();
    in.favorites = int(b.favorites().size());
    in.showHidden = b.showHidden();
    in.hiddenHere = b.stats().hidden;
    in.gridMode = b.viewMode() == ViewMode::grid;
    const ControlPanelStore& panel = ControlPanelStore::shared();
    in.controlPanelOpen = panel.isOpen();
    in.shelfShowing = panel.isShowing(ControlPanelStore::Section::shelf);
    in.operationsShowing = panel.isShowing(ControlPanelStore::Section::operations);
    if (const std::optional<Shelf> shelf = ShelfStore::shared().active())
        in.shelfCount = int(shelf->paths.size());
    in.copyQueueCount = CopyQueue::shared().count();
    // listIsFront() is asked of the inputs themselves, so keep this after the view fields are
    // filled. With the list behind another view, the selection is not searched for archives.
    in.archivesInSelection = in.listIsFront() ? ArchiveService::archives(in.selection) : QStringList();
    in.terminalName = TerminalLauncher::shared().name();
    in.pasteboardHasFiles = FilePasteboard::hasFiles();
    const StorageIndex& index = StorageIndex::shared();
    in.lastIndexedLabel = index.lastIndexedLabel();
    const PlayerEngine& player = PlayerEngine::shared();
    if (player.current())
        in.playing = player.current()->name;
    in.isPlaying = player.isPlaying();
    const FileOperationQueue& queue = FileOperationQueue::shared();
    if (const auto undoable = queue.undoable())
        in.undoTitle = undoMenuTitle(undoable->kind);
    in.canRedo = queue.canRedo();
    in.canGoBack = b.historyIndex() > 0;
    in.canGoForward = b.canGoForward();

    for (const Place& place : b.library())
        in.places.append({place.id, place.name, place.url, place.symbol, place.isVolume, place.isPinned});
    // Until the index has derived a dashboard there are no projects to offer.
    if (const auto& dashboard = index.derived().dashboard) {
        // Taken once, so the activity labels in one reading all count from the same day.
        const qint64 today = DayIndex::index(QDateTime::currentDateTime());
        for (const DetectedProject& project : dashboard->projects) {
            if (in.projects.size() >= PaletteCatalogue::projectCap)
                break;
            in.projects.append({project.path, project.name, project.kind, ProjectKinds::label(project.kind),
                                project.activityLabel(today)});
        }
    }
    for (const FileCollection& collection : CollectionStore::shared().collections())
        in.collections.append({StoreFormat::uuidText(collection.id), collection.name, collection.symbol,
                               int(collection.paths.size())});
    // Read once for the whole table instead of again for each entry.
    const DashboardFigureInputs figures = DashboardFigureInputs::current();
    for (DashboardCategory category : DashboardContents::categories())
        for (const DashboardEntry& entry : DashboardContents::entries(category))
            in.dashboard.append({entry.id, entry.piece, entry.title, DashboardContents::label(category),
                                 DashboardContents::figure(entry, figures), GridDesign::symbol(entry.piece)});
    in.indexFiles = paletteWiringIndexFiles(index);
    in.present = [](const QString& path) {
        const QFileInfo there(path);
        // exists() follows links and is false for one whose target is gone. The second test keeps
        // such a link, as it is still an entry in its folder.
        return there.exists() || there.isSymLink();
    };
    return in;
}

void paletteWiringToggle(ControlPanelStore::Section section)
{
    ControlPanelStore& panel = ControlPanelStore::shared();
    // This asks whether this one section is showing, not whether the panel is open, so the command
    // brings the section up in a panel that is open without it.
    if (panel.isShowing(section))
        panel.hide(section);
    else
        panel.reveal(section);
}

void paletteWiringPin()
{
    auto* dialog = new QFileDialog(nullptr, QCoreApplication::translate("Palette", "Choose a folder to pin in your library"),
                                   QDir::homePath());
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    // open() returns at once, so the dialog must outlive this function and frees itself when
    // closed. If it is cancelled, fileSelected is not sent and nothing is pinned.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QFileDialog::fileSelected, [](const QString& folder) { paletteWiringBrowser().pinFolder(folder); });
    dialog->open();
}

// Runs a palette command by its id. The ids are compared in full and an unknown one falls through
// to the end without effect, so an id added to the palette needs its branch here.
void paletteWiringCommand(const QString& id)
{
    Browser& b = paletteWiringBrowser();
    // What acts on files goes through the window's file actions, as the menus and the row menu do.
    FileActions& files = FileActions::shared();
    // Empty while the dashboard or the duplicates are in front, so the commands below cannot act
    // on a selection hidden behind them.
    const QStringList selection = paletteWiringSelection();
    if (id == QLatin1String("cmd.storage"))
        b.showDashboard();
    else if (id == QLatin1String("cmd.favorites"))
        b.showFavorites();
    else if (id == QLatin1String("cmd.inspector"))
        ControlPanelStore::shared().toggleOpen();
    else if (id == QLatin1String("cmd.hidden"))
        b.setShowHidden(!b.showHidden());
    else if (id == QLatin1String("cmd.view"))
        b.setViewMode(b.viewMode() == ViewMode::list ? ViewMode::grid : ViewMode::list);
    else if (id == QLatin1String("cmd.up"))
        b.goUp();
    else if (id == QLatin1String("cmd.reveal"))
        files.showInFiles(b.location());
    else if (id == QLatin1String("cmd.duplicates")) {
        b.showDashboard();
        DuplicateReview::startScan(true);
    } else if (id == QLatin1String("cmd.reindex")) {
        // The index, not the palette, carries the scan: the palette is gone by the time it ends.
        QPointer<StorageIndex> index = &StorageIndex::shared();
        QTimer::singleShot(0, index, [index] {
            if (index && !index->isScanning())
                index->rescanEverything(true);
        });
    } else if (id == QLatin1String("cmd.shelf")) {
        ShelfStore::shared();
        paletteWiringToggle(ControlPanelStore::Section::shelf);
    } else if (id == QLatin1String("cmd.operations")) {
        FileOperationQueue::shared();
        paletteWiringToggle(ControlPanelStore::Section::operations);
    } else if (id == QLatin1String("cmd.toshelf"))
        files.addToShelf(selection);
    else if (id == QLatin1String("cmd.toqueue") && !selection.isEmpty())
        CopyQueue::shared().add(selection);
    else if (id == QLatin1String("cmd.pastequeue"))
        CopyQueue::shared().setPicking(true);
    else if (id == QLatin1String("cmd.rename"))
        files.rename(selection);
    else if (id == QLatin1String("cmd.extract")) {
        // The selection may mix archives with other files; just the archives are presented, and
        // with none nothing opens.
        const QStringList archives = ArchiveService::archives(selection);
        if (!archives.isEmpty())
            ArchiveService::shared().present(archives);
    } else if (id == QLatin1String("cmd.terminal"))
        files.openInTerminal(paletteWiringTarget());
    else if (id == QLatin1String("cmd.copy"))
        files.copy(selection);
    else if (id == QLatin1String("cmd.paste"))
        files.paste();
    else if (id == QLatin1String("cmd.copypath"))
        files.copyText(paletteWiringTarget());
    else if (id == QLatin1String("cmd.pin"))
        paletteWiringPin();
    else if (id == QLatin1String("cmd.play"))
        PlayerEngine::shared().togglePlayPause();
    else if (id == QLatin1String("cmd.settings"))
        MenuBarController::shared().openSettings();   // the one way to the settings window
    else if (id == QLatin1String("cmd.trash"))
        files.trash(selection);
    else if (id == QLatin1String("cmd.cut"))
        files.cut(selection);
    else if (id == QLatin1String("cmd.undo"))
        files.undo();
    else if (id == QLatin1String("cmd.redo"))
        files.redo();
    else if (id == QLatin1String("cmd.back"))
        b.goBack();
    else if (id == QLatin1String("cmd.forward"))
        b.goForward();
    else if (id == QLatin1String("cmd.selectall"))
        b.selectAllVisible();
    else if (id == QLatin1String("cmd.tour"))
        startProductTour();   // as Help's "Show Product Tour"
}

void paletteWiringDashboard(const QString& entryId)
{
    std::optional<DashboardEntry> entry;
    for (const DashboardEntry& e : DashboardContents::allEntries())
        if (e.id == entryId)
            entry = e;
    // An id that matches no entry leaves the view and the settings as they are.
    if (!entry)
        return;
    // A card that is switched off would not be on the dashboard to jump to, so it is switched on
    // first, and it stays on. The hero piece is left out of this, and so is a piece that fromRaw()
    // does not know as a card.
    if (entry->piece != GridDesign::heroKey && !AppSettings::shared().dashboardCards().contains(entry->piece))
        if (const auto card = fromRaw<DashboardCard>(entry->piece))
            AppSettings::shared().setCard(*card, true);
    paletteWiringBrowser().showDashboard();
    // The jump waits for the dashboard to be laid out; it belongs to the jump request, not the palette.
    QPointer<DashboardJump> jump = &DashboardJump::shared();
    // Copied by value, since the entry is gone when the timer fires.
    const QString piece = entry->piece;
    QTimer::singleShot(180, jump, [jump, piece] {
        if (jump)
            jump->post(piece);
    });
}

// Ids have the form of a prefix and a value, and the value may itself contain dots, as in a path.
// An id with none of the prefixes does nothing.
void paletteWiringRun(const QString& id)
{
    Browser& b = paletteWiringBrowser();
    const auto after = [&id](const char* prefix) {
        // For "file./tmp/a.txt" and the prefix "file." this gives "/tmp/a.txt". An id without the
        // prefix gives no value, which lets the chain below move on to the next one.
        return id.startsWith(QLatin1String(prefix)) ? std::optional(id.mid(qsizetype(qstrlen(prefix)))) : std::nullopt;
    };
    if (id.startsWith(QLatin1String("cmd.")))
        paletteWiringCommand(id);
    else if (const auto place = after("place.")) {
        // The place is looked up again by its id, so one that has left the library since the
        // palette was filled is ignored.
        for (const Place& p : b.library())
            if (p.id == *place)
                b.navigate(p.url, true);
    } else if (const auto project = after("project.")) {
        // The project comes from the index and its folder may have gone since. In that case the
        // current view stays.
        if (QFileInfo(*project).isDir()) {
            // Takes the dashboard away, so that the folder is what the window shows.
            b.setShowStorage(false);
            b.navigate(*project, true);
        }
    } else if (const auto collection = after("collection.")) {
        b.showCollection(*collection);
    } else if (const auto entry = after("dash.")) {
        paletteWiringDashboard(*entry);
    } else if (const auto file = after("file.")) {
        // The same test as for the rows offered: a link whose target is missing can still be
        // revealed.
        if (QFileInfo::exists(*file) || QFileInfo(*file).isSymLink())
            b.revealInApp(*file);
    }
}

// The table the search reads on its workers: set on the main thread whenever an index gets one.
std::mutex g_paletteWiringTableMutex;
// A weak pointer, so this does not keep the table of a destroyed index alive. Reassigning it while
// a worker calls lock() would be a data race, hence the mutex.
std::weak_ptr<const NameTable> g_paletteWiringTable;

// The index's table, then, below a browsed folder outside its roots, a walk of 20,000 names or 0.3 s.
QList<PaletteFileHit> paletteWiringLookup(const QString& term, const QString& browsed, const CancelToken& token)
{
    std::shared_ptr<const NameTable> table;
    {
        // The lock covers just the taking of the pointer. The strong reference then keeps the
        // table alive through the query, while the main thread stays free to publish another.
        std::lock_guard lock(g_paletteWiringTableMutex);
        table = g_paletteWiringTable.lock();
    }
    QList<PaletteFileHit> out;
    // The walk may find paths the table has already given; the first hit is kept, so the table's
    // results come first and stay.
    QSet<QString> taken;
    const auto take = [&](const QList<NameTable::Hit>& hits) {
        for (const NameTable::Hit& hit : hits)
            if (out.size() < NameTable::kept && !taken.contains(hit.path)) {
                taken.insert(hit.path);
                out.append({hit.path, hit.name, hit.kind});
            }
    };
    // An empty folder means there is none to walk. Without a table, any browsed folder counts as
    // outside.
    bool outside = !browsed.isEmpty();
    if (table) {
        take(table->query(term, token));
        // The slash keeps "/home/ab" from passing as a folder below the root "/home/a". A root
        // such as "/" already ends in one and does not get a second.
        for (const QString& root : table->roots())
            if (browsed == root || browsed.startsWith(root.endsWith(u'/') ? root : root + u'/'))
                outside = false;
    }
    // The walk reads the disk, so it is left out when the table has filled the list or the search
    // was cancelled.
    if (outside && out.size() < NameTable::kept && !isCancelled(token)) {
        // This table lives for one lookup, so a later search in the same folder walks it again.
        NameTable nearby(&PaletteText::fold);
        // The count and the deadline bound the walk, whichever is reached first, and the token can
        // end it early. Its names are used if the build answers true.
        if (nearby.buildBounded(browsed, 20000, std::chrono::steady_clock::now() + std::chrono::milliseconds(300), token))
            take(nearby.query(term, token));
    }
    return out;
}

} // namespace

// Gives the index its table of file names and points the search at it. Calling it again for the
// same index does nothing.
void followFileNames(StorageIndex& index)
{
    // The table's presence is read from the index's direct children, so this relies on
    // FileNameIndex making itself a child of the index it is given.
    if (index.findChild<FileNameIndex*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    auto* names = new FileNameIndex(index, &PaletteText::fold);
    {
        std::lock_guard lock(g_paletteWiringTableMutex);
        // A later index replaces the table of an earlier one, so lookups follow the index set
        // last.
        g_paletteWiringTable = names->table();
    }
    FileNameSearch& search = FileNameSearch::shared();
    search.setLookup(paletteWiringLookup, [] {
        const Browser& b = paletteWiringBrowser();
        // The dashboard, the duplicates and gathered views are not a single folder on disk. The
        // empty string tells the lookup to leave out the walk.
        return b.showStorage() || b.showDuplicates() || b.isGatheredView() ? QString() : b.location();
    });
    // When the names change, the search runs again, so results already shown do not stay behind
    // the index.
    QObject::connect(names, &FileNameIndex::changed, &search, &FileNameSearch::refresh);
}

void wirePaletteServices(PaletteServices& services)
{
    services.read = paletteWiringRead;
    services.run = paletteWiringRun;
    services.animated = [] {
        // Either the application's own setting or the wish for reduced motion is enough to turn
        // the animation off.
        return AppSettings::shared().animationsEnabled() && !ContrastPreference::shared().reduceMotion();
    };
    services.dismiss = [] { WindowPresenter::of(paletteWiringBrowser()).setShowCommandCenter(false); };
    services.swallowSecondClick = [] { FileClickDispatcher::shared().swallowSecondClick(); };
    // Assigning an empty value frees the list and clears its key, so the next palette gathers the
    // files anew.
    services.closed = [] { PaletteWiringIndexFiles::made() = {}; };
}

} // namespace qm
