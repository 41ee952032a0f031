/*
 * Ties one browser to the main pane: gives its state to QML as simple values and turns clicks,
 * keys, drags, drops and renames into calls on the browser or on shared services. attach() wires
 * the browser's signals; some are passed on directly as change signals, while updateState()
 * condenses others into one decision on what the pane shows. Row numbers from the view are looked
 * up in m_rows, which follows the same browser, and hold only until the rows change. Methods that
 * may set off such a change therefore copy the item or path they need first.
 */
#include "MainPaneModel.h"

#include "Core/Media/PlayerEngine.h"
#include "Player/PlayerBarModel.h"
#include "Sidebar/RowHover.h"

#include "Core/Browser/Browser.h"
#include "Core/Browser/TextFolding.h"
#include "Core/Browser/DragSession.h"
#include "Core/Browser/DropCollector.h"
#include "Core/FolderView/FileClickDispatcher.h"
#include "Core/FolderView/RowLayout.h"
#include "Core/Operations/FileOperationQueue.h"
#include "Core/Settings/AppSettings.h"

#include "Platform/NativePath.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <climits>
#include <sys/stat.h>

namespace qm {

namespace {
// Turns null when the browser is destroyed, and a pane made after that falls back to the shared
// one.
QPointer<Browser> g_defaultBrowser;

// Any name other than the two tested, an empty one included, gives the full layout.
RowLayout layoutOf(const QString& name)
{
    if (name == QLatin1String("compact"))
        return RowLayout::compact;
    if (name == QLatin1String("medium"))
        return RowLayout::medium;
    return RowLayout::full;
}

// A slot without a field gets an empty field and label in slotFrames(), and clickTitle() ignores a
// name that matches no field.
std::optional<SortField> sortFieldOf(RowSlot slot)
{
    switch (slot) {
    case RowSlot::name: return SortField::name;
    case RowSlot::kind: return SortField::kind;
    case RowSlot::size: return SortField::size;
    case RowSlot::added: return SortField::dateAdded;
    case RowSlot::modified: return SortField::modified;
    case RowSlot::bpm: return SortField::bpm;
    default: return std::nullopt; // the duration column shows a clock and sorts nothing
    }
}

QString sortLabel(SortField field)
{
    switch (field) {
    case SortField::name: return QCoreApplication::translate("SortField", "Name");
    case SortField::kind: return QCoreApplication::translate("SortField", "Kind");
    case SortField::size: return QCoreApplication::translate("SortField", "Size");
    case SortField::dateAdded: return QCoreApplication::translate("SortField", "Date Added");
    case SortField::modified: return QCoreApplication::translate("SortField", "Modified");
    case SortField::duration: return QCoreApplication::translate("SortField", "Duration");
    case SortField::bpm: return QCoreApplication::translate("SortField", "BPM");
    }
    return {};
}
} // namespace

MainPaneModel::MainPaneModel(QObject* parent) : MainPaneModel(nullptr, parent) {}

MainPaneModel::MainPaneModel(Browser* browser, QObject* parent) : QObject(parent)
{
    // The browser passed in wins, then the default, then the shared one, so attach() gets a real
    // object whenever the first two are missing.
    attach(browser ? browser : g_defaultBrowser ? g_defaultBrowser.data() : &Browser::shared());
    AppSettings& settings = AppSettings::shared();
    connect(&settings, &AppSettings::hiddenListColumnsChanged, this, &MainPaneModel::hiddenColumnsChanged);
    connect(&settings, &AppSettings::densityChanged, this, &MainPaneModel::densityChanged);
    PlayerEngine& player = PlayerBarModel::defaultEngine();
    connect(&player, &PlayerEngine::currentChanged, this, &MainPaneModel::playerChanged);
    connect(&player, &PlayerEngine::isPlayingChanged, this, &MainPaneModel::playerChanged);
    connect(&RowHover::shared(), &RowHover::hoveredIdChanged, this, &MainPaneModel::hoveredPathChanged);
}

QString MainPaneModel::hoveredPath() const { return RowHover::shared().hoveredId(); }

QString MainPaneModel::playingPath() const { return PlayerBarModel::defaultEngine().currentPath(); }
bool MainPaneModel::playerPlaying() const { return PlayerBarModel::defaultEngine().isPlaying(); }

void MainPaneModel::pointerOver(int row, const QString& path, bool inside)
{
    // While the view scrolls, rows slide beneath a resting pointer. Hover changes are only noted
    // then, and setScrolling() hands over the last one when the scroll ends.
    if (m_scrolling) {
        m_hoverMoved = true;
        if (inside) {
            m_heldRow = row;
            // Only the row held now can clear the note: if B is entered before A reports its exit,
            // the late exit of A must not wipe out B.
            m_heldPath = path;
        } else if (path == m_heldPath) {
            m_heldRow = -1;
            m_heldPath.clear();
        }
        return;
    }
    if (inside)
        RowHover::shared().enter(path);
    else
        RowHover::shared().exit(path);
    // The row number may be out of date by now, so prewarming goes ahead only if the row still
    // holds this path and is a folder.
    const FileItem* item = m_rows.itemAt(row);
    if (!m_browser || !item || !item->isDirectory || item->path != path)
        return;
    if (inside)
        m_browser->prewarm({path}, 16, std::chrono::milliseconds(120));
    else
        m_browser->cancelPrewarm();
}

void MainPaneModel::setScrolling(bool scrolling)
{
    if (m_scrolling == scrolling)
        return;
    // Has to change before the hand-off below, since pointerOver() would otherwise only note the
    // calls again.
    m_scrolling = scrolling;
    if (scrolling) {
        m_hoverMoved = false;
        m_heldRow = -1;
        m_heldPath.clear();
    } else if (m_hoverMoved) {
        // The hover is handed over before the end of the scroll is told: rows and cells that ease
        // their hover unless the rows scroll show this hand-off at once.
        m_hoverMoved = false;
        // The old row is left before the new one is entered. Its row is looked up afresh because
        // it may have moved; if it has none, -1 still ends the hover and merely skips the prewarm
        // part.
        const QString shown = hoveredPath();
        if (!shown.isEmpty() && shown != m_heldPath)
            pointerOver(m_rows.rowOf(shown), shown, false);
        if (!m_heldPath.isEmpty())
            pointerOver(m_heldRow, m_heldPath, true);
    }
    Q_EMIT scrollingChanged();
}

MainPaneModel::~MainPaneModel() = default;

// Only panes constructed afterwards pick this up; it does not move an existing pane to another
// browser.
void MainPaneModel::setDefaultBrowser(Browser* browser)
{
    g_defaultBrowser = browser;
}

qm::Browser* qm::MainPaneModel::defaultBrowser()
{
    return g_defaultBrowser.data();
}

void MainPaneModel::attach(Browser* b)
{
    m_browser = b;
    // Comes before the connections below because Qt calls slots in the order they were connected:
    // for a signal both follow, such as deepResultsChanged, the rows are current by the time
    // updateState() runs.
    m_rows.setBrowser(b);
    connect(b, &Browser::locationChanged, this, &MainPaneModel::locationChanged);
    connect(b, &Browser::activeCollectionChanged, this, &MainPaneModel::locationChanged);
    connect(b, &Browser::isFavoritesViewChanged, this, &MainPaneModel::locationChanged);
    connect(b, &Browser::viewModeChanged, this, &MainPaneModel::viewModeChanged);
    connect(b, &Browser::sortChanged, this, &MainPaneModel::sortChanged);
    connect(b, &Browser::ascendingChanged, this, &MainPaneModel::sortChanged);
    // The list compiles only while all these signals share one signature. A browser value newly
    // read in updateState() needs its change signal added here, or the pane keeps an outdated
    // state.
    for (auto signal : {&Browser::loadErrorChanged, &Browser::isLoadingChanged, &Browser::itemsChanged,
                        &Browser::visibleCountChanged, &Browser::activeCollectionChanged,
                        &Browser::statsChanged, &Browser::queryChanged, &Browser::isSearchingDeepChanged,
                        &Browser::deepResultsChanged})
        connect(b, signal, this, &MainPaneModel::updateState);
    connect(b, &Browser::favoritesChanged, this, &MainPaneModel::favoritesChanged);
    connect(b, &Browser::canReceiveFilesChanged, this, &MainPaneModel::locationChanged);
    connect(b, &Browser::scrollTargetChanged, this, &MainPaneModel::followScrollTarget);
    // A name edit ends with the folder or the layout it was begun in: left pending, it came up later
    // in a row that had never been given the keys, and Escape could not close it.
    connect(b, &Browser::locationChanged, this, [this] { setRenamingPath({}); });
    connect(b, &Browser::viewModeChanged, this, [this] { setRenamingPath({}); });
    // Works out the first state from what the browser already holds, without waiting for a signal.
    updateState();
}

QString MainPaneModel::location() const
{
    return m_browser ? m_browser->location() : QString();
}

QString MainPaneModel::viewMode() const
{
    // Reads as a list when there is no browser.
    return m_browser && m_browser->viewMode() == ViewMode::grid ? QStringLiteral("grid") : QStringLiteral("list");
}

void MainPaneModel::setViewMode(const QString& mode)
{
    if (m_browser)
        m_browser->setViewMode(mode == QLatin1String("grid") ? ViewMode::grid : ViewMode::list);
}

// These are fixed keys for QML and are never translated; sortLabel() gives the text people see.
QString MainPaneModel::fieldName(SortField field)
{
    switch (field) {
    case SortField::name: return QStringLiteral("name");
    case SortField::kind: return QStringLiteral("kind");
    case SortField::size: return QStringLiteral("size");
    case SortField::dateAdded: return QStringLiteral("dateAdded");
    case SortField::modified: return QStringLiteral("modified");
    case SortField::duration: return QStringLiteral("duration");
    case SortField::bpm: return QStringLiteral("bpm");
    }
    return {};
}

std::optional<SortField> MainPaneModel::fieldFromName(const QString& name)
{
    // The fields are written out by hand, so a new one must be added here as well as in
    // fieldName(), or clicks on its title are ignored.
    for (SortField f : {SortField::name, SortField::kind, SortField::size, SortField::dateAdded,
                        SortField::modified, SortField::duration, SortField::bpm})
        if (fieldName(f) == name)
            return f;
    return std::nullopt;
}

QString MainPaneModel::sortField() const
{
    return m_browser ? fieldName(m_browser->sort()) : QString();
}

bool MainPaneModel::ascending() const
{
    return m_browser ? m_browser->ascending() : true;
}

QStringList MainPaneModel::hiddenColumns() const
{
    return AppSettings::shared().hiddenListColumns();
}

QString MainPaneModel::stateKind() const
{
    switch (m_state.kind) {
    case MainPaneState::Kind::rows: return QStringLiteral("rows");
    case MainPaneState::Kind::error: return QStringLiteral("error");
    case MainPaneState::Kind::loading: return QStringLiteral("loading");
    case MainPaneState::Kind::emptyCollection: return QStringLiteral("emptyCollection");
    case MainPaneState::Kind::hiddenOnly: return QStringLiteral("hiddenOnly");
    case MainPaneState::Kind::nothingHere: return QStringLiteral("nothingHere");
    }
    return {};
}

bool MainPaneModel::canReceiveFiles() const
{
    return m_browser && m_browser->canReceiveFiles();
}

int MainPaneModel::density() const
{
    return int(AppSettings::shared().density());
}

QVariantMap MainPaneModel::metrics() const
{
    // comfortable, standard, compact
    static const double rowHeight[] = {54, 46, 34}, gap[] = {11, 10, 8}, thumb[] = {40, 36, 24},
                        corner[] = {7, 6, 5}, lineGap[] = {2, 1, 0}, nameSize[] = {13.5, 13, 12},
                        subtitleSize[] = {11.5, 11, 10}, cellSize[] = {12, 11.5, 10.5},
                        buttonHeight[] = {34, 34, 30};
    // Keeps the index inside the three-entry tables whatever number the setting holds: 5 would be
    // treated as 2, compact.
    const int d = std::clamp(density(), 0, 2);
    return {{QStringLiteral("rowHeight"), rowHeight[d]},   {QStringLiteral("thumbGap"), gap[d]},
            {QStringLiteral("thumbSide"), thumb[d]},       {QStringLiteral("thumbCorner"), corner[d]},
            {QStringLiteral("lineGap"), lineGap[d]},       {QStringLiteral("nameSize"), nameSize[d]},
            {QStringLiteral("subtitleSize"), subtitleSize[d]}, {QStringLiteral("cellSize"), cellSize[d]},
            {QStringLiteral("buttonHeight"), buttonHeight[d]}};
}

void MainPaneModel::setListWidth(double width)
{
    // Only a change of width class is told, so dragging a window edge within one class sends no
    // signal.
    const QString next = MainPaneState::widthClass(width);
    if (next == m_layout)
        return;
    m_layout = next;
    Q_EMIT layoutChanged();
}

QVariantList MainPaneModel::slotFrames(double width) const
{
    const QStringList hiddenList = hiddenColumns();
    const QSet<QString> hidden(hiddenList.begin(), hiddenList.end());
    QVariantList out;
    for (const SlotFrame& f : RowSlots::frames(layoutOf(m_layout), hidden, width)) {
        const auto field = sortFieldOf(f.slot);
        // Right is tested before left, and a frame with neither flag counts as centred.
        const QString align = f.alignment & Qt::AlignRight ? QStringLiteral("right")
            : f.alignment & Qt::AlignLeft                  ? QStringLiteral("left")
                                                           : QStringLiteral("center");
        out.append(QVariantMap{{QStringLiteral("slot"), RowSlots::name(f.slot)},
                               {QStringLiteral("x"), f.x},
                               {QStringLiteral("width"), f.width},
                               {QStringLiteral("align"), align},
                               {QStringLiteral("field"), field ? fieldName(*field) : QString()},
                               {QStringLiteral("label"), field ? sortLabel(*field) : QString()}});
    }
    return out;
}

// A click on the current column flips its direction. Another column starts ascending for name and
// kind and descending otherwise: from name ascending, a click on size gives size descending.
MainPaneModel::Sort MainPaneModel::afterClick(Sort current, SortField clicked)
{
    if (clicked == current.field)
        return {clicked, !current.ascending};
    return {clicked, clicked == SortField::name || clicked == SortField::kind};
}

void MainPaneModel::clickTitle(const QString& field)
{
    const auto clicked = fieldFromName(field);
    if (!m_browser || !clicked)
        return;
    // Worked out in full before either setter runs; once setSort() has been called, the browser
    // would report the clicked field as the current one and the direction would flip by mistake.
    const Sort next = afterClick({m_browser->sort(), m_browser->ascending()}, *clicked);
    m_browser->setSort(next.field);
    m_browser->setAscending(next.ascending);
}

void MainPaneModel::performStateAction()
{
    if (!m_browser)
        return;
    // Carries out the action that belongs to the state last decided, so the button does what the
    // pane is showing.
    switch (m_state.action) {
    case MainPaneState::Action::retry: m_browser->load(); break;
    case MainPaneState::Action::showHidden: m_browser->setShowHidden(true); break;
    case MainPaneState::Action::none: break;
    }
}

void MainPaneModel::updateState()
{
    if (!m_browser)
        return;
    MainPaneState::Inputs in;
    in.loadError = m_browser->loadError();
    in.isLoading = m_browser->isLoading();
    in.itemCount = int(m_browser->items().size());
    in.visibleCount = m_browser->visibleCount();
    // No collection store answers yet: a set collection id counts as a collection.
    in.collectionResolves = m_browser->activeCollection().has_value();
    in.hiddenCount = m_browser->stats().hidden;
    in.query = m_browser->query();
    using Inside = MainPaneState::Inputs::Inside;
    // A search still under way counts as searching even if results are already there.
    in.inside = m_browser->isSearchingDeep()          ? Inside::searching
                : m_browser->deepResults().has_value() ? Inside::searched
                                                       : Inside::notAsked;
    // Return is offered as a way to search inside only outside a gathered view, and only for a
    // query that TextFolding accepts for that.
    in.returnSearchesInside = !m_browser->isGatheredView() && TextFolding::searchesBelow(in.query);
    MainPaneState next = MainPaneState::decide(in);
    // One change in the browser can bring several signals and so several calls; comparing first
    // means views hear only of a real difference.
    if (next == m_state)
        return;
    m_state = std::move(next);
    Q_EMIT stateChanged();
}

void MainPaneModel::followScrollTarget()
{
    if (!m_browser || !m_browser->scrollTarget())
        return;
    // The row is found before the target is cleared, since the path is read from the browser's own
    // value.
    const int row = m_rows.rowOf(*m_browser->scrollTarget());
    // The request is used up even when no row has the path, so it cannot fire later. Should
    // clearing it announce another change, the check above ends that call at once.
    m_browser->setScrollTarget(std::nullopt);
    m_browser->setScrollTargetAnchor(std::nullopt);
    if (row >= 0)
        Q_EMIT scrollRequested(row);
}

bool MainPaneModel::press(int row, double x, double y, int clickCount, int modifiers, bool inTable)
{
    const FileItem* item = m_rows.itemAt(row);
    if (!m_browser || !item)
        return false;
    const FileItem copy = *item; // the press may re-arrange the rows
    const auto result = FileClickDispatcher::shared().press(
        *m_browser, copy, {QPointF(x, y), clickCount, Qt::KeyboardModifiers(modifiers), inTable});
    // True only when the dispatcher took the press; any other result leaves it to the caller.
    return result == FileClickDispatcher::PressResult::taken;
}

void MainPaneModel::release()
{
    FileClickDispatcher::shared().release();
}

void MainPaneModel::pressElsewhere()
{
    FileClickDispatcher::shared().pressElsewhere();
}

bool MainPaneModel::key(int key, int modifiers, const QString& text)
{
    if (!m_browser)
        return false;
    // F2 on one selected item edits its name in place in the list; several, or any in the grid (its
    // cells have no name field), go to the rename sheet.
    // The row comes into view first, so that its field opens where it can be seen and takes the keys:
    // a selection kept from the grid (which shows more at once) or scrolled away had its name edit
    // begun in no row, and a row scrolled to later came up with an empty field that had no keys. An
    // item no row lists (a typed search or a kind hides it) goes to the sheet like several. "One" is
    // counted as every action counts it, over the selection the window shows: an item selected before a
    // search hid it is not renamed with the one in view.
    const QStringList targets = key == Qt::Key_F2 ? m_browser->selectedURLs() : QStringList();
    if (key == Qt::Key_F2 && modifiers == Qt::NoModifier && targets.size() == 1
        && m_browser->viewMode() == ViewMode::list) {
        // Scrolling is requested before the edit begins, so the row can exist in the view by the
        // time its name field is asked for. Without a row the key goes on to the dispatcher below.
        const QString& path = targets.first();
        if (const int row = m_rows.rowOf(path); row >= 0) {
            Q_EMIT scrollRequested(row);
            setRenamingPath(path);
            return true;
        }
    }
    KeyPress event;
    event.key = key;
    event.modifiers = Qt::KeyboardModifiers(modifiers);
    event.text = text;
    event.pageRows = m_pageRows;
    return FileClickDispatcher::shared().key(*m_browser, event);
}

bool MainPaneModel::typingAhead() const
{
    return m_browser && FileClickDispatcher::shared().typingAhead(*m_browser);
}

QString MainPaneModel::menuTarget() const
{
    if (!m_browser)
        return {};
    // The focused item is used only while it belongs to the selection; otherwise the first
    // selected one stands in, and an empty string means there is nothing to act on.
    if (m_browser->selection() && m_browser->selected().contains(*m_browser->selection()))
        return *m_browser->selection();
    const QStringList selected = m_browser->selectedURLs();
    return selected.isEmpty() ? QString() : selected.first();
}

void MainPaneModel::activate(int row)
{
    if (const FileItem* item = m_rows.itemAt(row); item && m_browser) {
        // Activating may open another folder and replace the rows, which would leave the pointer
        // into them dangling.
        const FileItem copy = *item;
        FileClickDispatcher::shared().activate(*m_browser, copy);
    }
}

QVariantMap MainPaneModel::beginDrag(int row)
{
    const FileItem* item = m_rows.itemAt(row);
    if (!m_browser || !item)
        return {};
    // Copied now because the selection calls below reach the browser, and what follows may alter
    // the rows.
    const QString path = item->path;
    FileClickDispatcher::shared().dragStarted();
    // Dragging an item outside the selection selects it alone, while dragging a selected one takes
    // the whole selection along. With a and b selected, dragging b carries both, and dragging c
    // carries only c.
    if (!m_browser->selected().contains(path)) {
        m_browser->setSelected({path});
        m_browser->setSelection(path);
    }
    const QStringList paths = m_browser->selectedURLs();
    DragSession::shared().begin(paths, std::nullopt, path);
    return DragSession::mimeMap(paths);
}

QStringList MainPaneModel::dragPaths() const
{
    return m_browser ? m_browser->selectedURLs() : QStringList();
}

void MainPaneModel::endDrag()
{
    DragSession::shared().end();
}

bool MainPaneModel::acceptsDrop(int row) const
{
    if (!m_browser)
        return false;
    // A negative row means the pane's background, where the open folder receives the files. On a
    // row only a folder accepts; a file or a row that is gone refuses.
    if (row < 0)
        return m_browser->canReceiveFiles();
    const FileItem* item = m_rows.itemAt(row);
    return item && item->isDirectory;
}

bool MainPaneModel::drop(const QList<QUrl>& urls, int row, bool copyModifier)
{
    if (!acceptsDrop(row))
        return false;
    // acceptsDrop() has just found this row, so the item needs no null check. The path is kept as
    // a copy, so files delivered after the user moves elsewhere still go to the folder they were
    // dropped on.
    const QString destination = row < 0 ? m_browser->location() : m_rows.itemAt(row)->path;
    // Must be read before end() closes the session.
    const auto expand = DragSession::shared().expandable();
    DragSession::shared().end();
    // The callback may run after the browser is gone; the QPointer is then null and the files are
    // not handed on.
    QPointer<Browser> browser = m_browser;
    DropCollector::deliver(urls, copyModifier, expand, [browser, destination](const QStringList& paths) {
        if (browser)
            browser->receiveDrop(paths, destination);
    });
    // Says that the drop was accepted, not that the files have arrived.
    return true;
}

// Returns an empty string for a usable name, else the first problem found as text to show. The
// name is judged with surrounding spaces removed, as rename() submits it.
QString MainPaneModel::renameProblem(const QString& folder, const QString& current, const QString& name)
{
    const QString trimmed = name.trimmed();
    const auto tr = [](const char* text) { return QCoreApplication::translate("MainPaneModel", text); };
    if (trimmed.isEmpty())
        return tr("A name cannot be empty.");
    if (trimmed == QLatin1String(".") || trimmed == QLatin1String(".."))
        return tr("A name cannot be “.” or “..”.");
    if (trimmed.contains(QLatin1Char('/')))
        return tr("Names cannot contain “/”.");
    if (trimmed.contains(QChar(0)))
        return tr("Names cannot contain a null character.");
    // The limit applies to encoded bytes, not characters, so a name with many accented letters can
    // reach it with fewer than NAME_MAX characters.
    if (NativePath::encode(trimmed).size() > NAME_MAX)
        return tr("The name is too long.");
    // Has to come before the look at the disk, which would find the item itself and report its own
    // name as taken.
    if (trimmed == current)
        return {};
    const QByteArray target = NativePath::encode(QString(folder + QLatin1Char('/') + trimmed));
    struct stat info {};
    // lstat() does not follow links, so a symbolic link whose target is gone still counts as an
    // existing name. The name is treated as free when the call fails.
    if (::lstat(target.constData(), &info) != 0)
        return {};
    return (S_ISDIR(info.st_mode) ? tr("A folder named “%1” already exists.") : tr("A file named “%1” already exists."))
        .arg(trimmed);
}

bool MainPaneModel::rename(int row, const QString& name)
{
    const FileItem* item = m_rows.itemAt(row);
    // The row went away during the edit, so the edit is closed rather than left pending.
    if (!item) {
        setRenamingPath({});
        return false;
    }
    const QString trimmed = name.trimmed();
    // Cuts at the last slash but keeps at least one character: "/home/a.txt" gives "/home", and
    // "/a.txt" gives "/" instead of an empty folder.
    const QString folder = item->path.left(std::max<qsizetype>(1, item->path.lastIndexOf(QLatin1Char('/'))));
    const QString problem = renameProblem(folder, item->name, trimmed);
    if (!problem.isEmpty()) {
        setRenameError(problem);   // the field stays open with the reason under it
        return false;
    }
    // Path and comparison are taken before the edit closes, because its signals run other code
    // that may change the rows behind `item`.
    const QString from = item->path;
    const bool unchanged = trimmed == item->name;
    setRenamingPath({});
    // An unchanged name closes the field without queueing an operation, and false tells the caller
    // that none was started.
    if (unchanged)
        return false;
    return FileOperationQueue::shared().submitRename({{from, trimmed}}).has_value();
}

// An empty path means that no name is being edited, so this both begins and ends an edit.
void MainPaneModel::setRenamingPath(const QString& path)
{
    if (m_renamingPath == path)
        return;
    m_renamingPath = path;
    // The old reason is cleared before the new path is announced, so a field opening in answer
    // does not show the error of the last one.
    setRenameError({});
    Q_EMIT renamingPathChanged();
}

void MainPaneModel::setRenameError(const QString& text)
{
    if (m_renameError == text)
        return;
    m_renameError = text;
    Q_EMIT renameErrorChanged();
}

QStringList MainPaneModel::favorites() const
{
    return m_browser ? m_browser->favorites() : QStringList();
}

void MainPaneModel::toggleFavorite(const QString& path)
{
    if (m_browser)
        m_browser->toggleFavorite(path);
}

} // namespace qm

qm::Browser* qm::MainPaneModel::browser() const
{
    return m_browser.data();
}

#include "moc_MainPaneModel.cpp"
