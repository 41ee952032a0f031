/*
 * Keeps the shelves, the active one and what is derived from it. A change edits a copy of the
 * list, hands it to setShelves, which signals if it differs, and then calls persist, which saves
 * and starts refreshDerived. That reads the items and then their sizes on the worker pool; results
 * come back through the mailbox and count only if their generation is still current. Moves are
 * submitted with their shelf's identity remembered, and settleMoves takes the landed files off
 * once the history lists the job.
 */
#include "Core/Stores/ShelfStore.h"

#include "Core/Format/CountText.h"
#include "Platform/Mailbox.h"
#include "Platform/WorkPool.h"
#include "Core/Operations/FileOperationQueue.h"
#include "Core/Operations/PathRelocation.h"
#include "Core/Settings/SerialWriter.h"
#include "Core/Settings/UnreadableStore.h"
#include "Core/Stores/MemberRelocation.h"
#include "Core/Stores/StorePrompter.h"
#include "Core/Stores/StoreFormat.h"
#include "Platform/Defaults.h"
#include "Platform/NativePath.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

namespace qm {

namespace {

std::unique_ptr<ShelfStore>& shelfSlot()
{
    static std::unique_ptr<ShelfStore> slot;
    return slot;
}

QString shelfText(const char* text)
{
    return QCoreApplication::translate("ShelfStore", text);
}

} // namespace

// The writer, mailbox and timer must exist before load(), because load() ends in refreshDerived(),
// which already posts work through the mailbox.
ShelfStore::ShelfStore(Defaults& store, ControlPanelStore& panel, StorePrompter& prompter,
                       ShelfServices services, Options options, QObject* parent)
    : QObject(parent), m_store(store), m_panel(panel), m_prompter(prompter), m_services(std::move(services))
{
    m_writer = std::make_unique<SerialWriter>(QStringLiteral("shelf"));
    m_mailbox = std::make_shared<Mailbox>(this);
    m_revealTimer = new QTimer(this);
    m_revealTimer->setSingleShot(true);
    m_revealTimer->setInterval(options.revealMs);
    connect(m_revealTimer, &QTimer::timeout, this, &ShelfStore::endReveal);
    load();
}

// The mailbox closes first because the posted results hold a plain pointer to this object. The
// running work is then cancelled, and the writer is drained last because its jobs hold a pointer
// to the defaults store, which this object does not own.
ShelfStore::~ShelfStore()
{
    m_mailbox->close();
    if (m_deriving)
        m_deriving->cancel();
    if (m_pruning)
        m_pruning->cancel();
    m_writer->drain();
}

// Builds the store on first use and connects it to the two sources that change shelves from
// outside: relocations of paths and the queue's history. A store constructed directly, as a test
// may do, gets neither connection.
ShelfStore& ShelfStore::shared()
{
    auto& slot = shelfSlot();
    if (!slot) {
        slot = std::make_unique<ShelfStore>(Defaults::shared(), ControlPanelStore::shared(), PromptQueue::shared(),
                                            ShelfServices::shared(), Options{});
        ShelfStore* store = slot.get();
        PathRelocation::registerStore(RelocationStore::shelves, store,
                                      [store](const PathRelocation& relocation) { store->relocate(relocation); });
        // Files a move from the shelf has landed leave it once their job is in the history.
        connect(&FileOperationQueue::shared(), &FileOperationQueue::historyChanged, store, &ShelfStore::settleMoves);
    }
    return *slot;
}

// Gives null while no shared store has been made; unlike shared(), it does not create one.
ShelfStore* ShelfStore::existing()
{
    return shelfSlot().get();
}

void ShelfStore::resetShared()
{
    shelfSlot().reset();
}

QString ShelfStore::defaultName()
{
    return shelfText("Shelf");
}

void ShelfStore::drainWrites()
{
    m_writer->drain();
}

// ---- loading, saving, deriving ----

void ShelfStore::load()
{
    QList<Shelf> shelves;
    // A value of another kind than data counts as no value.
    if (m_store.dataValue(key)) {
        shelves = UnreadableStore::list<Shelf>(key, m_store, [](const QJsonValue& v) { return Shelf::decode(v); });
    }
    // There is at least one shelf after loading, so first() below is valid. The new default shelf
    // is not saved here; it reaches the defaults with the next persist().
    if (shelves.isEmpty())
        shelves.append(Shelf::make(defaultName()));
    m_shelves = shelves;
    std::optional<QUuid> active;
    if (const auto text = m_store.stringValue(activeKey)) {
        // indexOf searches m_shelves, so the list has to be assigned before this check. A stored
        // identity that matches no shelf is dropped and the first shelf becomes active.
        if (const auto id = StoreFormat::parseUuid(*text); id && indexOf(*id) >= 0)
            active = id;
    }
    m_activeId = active ? active : std::optional<QUuid>(m_shelves.first().id);
    refreshDerived();
}

// Saves the active identity at once and queues the list, then derives again. It emits no change
// signal itself; setShelves and setActiveId do that.
void ShelfStore::persist()
{
    if (m_activeId)
        m_store.setValue(activeKey, StoreFormat::uuidText(*m_activeId));
    else
        m_store.remove(activeKey);
    // The list is encoded off the main thread, from a copy, in the order of the changes.
    Defaults* store = &m_store;
    // The job captures the defaults pointer and a copy of the list, not this object, so later
    // edits on the main thread can't alter what is being encoded.
    m_writer->run([store, copy = m_shelves] { store->setValue(key, Shelf::encode(copy)); });
    refreshDerived();
}

// Updates the path set immediately, while the items and the total follow later from the worker
// pool. Until they arrive, activeItems and totalBytes still describe the earlier state.
void ShelfStore::refreshDerived()
{
    const qsizetype index = activeIndex();
    const QStringList paths = index >= 0 ? m_shelves[index].paths : QStringList{};
    m_activePaths = QSet<QString>(paths.cbegin(), paths.cend());
    if (m_deriving)
        m_deriving->cancel();
    m_deriving = makeCancelToken();
    const quint64 generation = ++m_generation;
    // The items first, then their total size: a newer change cancels both (nothing stale lands).
    ShelfStore* self = this;
    const CancelToken cancel = m_deriving;
    Mailbox::runThenPost<std::optional<QList<FileItem>>>(
        workPool(), m_mailbox,
        [paths, cancel]() -> std::optional<QList<FileItem>> {
            QList<FileItem> items;
            for (const QString& path : paths) {
                if (cancel->isCancelled())
                    return std::nullopt;
                // A path with no file behind it is left out of the items but stays on the shelf;
                // only prune() and the explicit removals drop paths.
                if (!QFileInfo::exists(path))
                    continue;
                if (auto item = FileItem::make(path))
                    items.append(std::move(*item));
            }
            if (cancel->isCancelled())
                return std::nullopt;
            return items;
        },
        [self, cancel, generation](std::optional<QList<FileItem>> items) {
            // Cancelling can't recall a result that is already posted, so the generation is
            // compared too: if run 5 has posted and a change starts run 6, run 5's items are
            // dropped here.
            if (!items || generation != self->m_generation)
                return;
            if (*items != self->m_activeItems) {
                self->m_activeItems = *items;
                Q_EMIT self->activeItemsChanged();
            }
            // Measured even when the items are unchanged, since the contents of a folder may have
            // grown without its item differing.
            self->measureDerived(*items, cancel, generation);
        });
}

// Adds up the sizes under the token and generation of the item pass that called it, so one newer
// refresh makes both stages void. Without a sizeOf function each item counts as 0.
void ShelfStore::measureDerived(const QList<FileItem>& items, const CancelToken& cancel, quint64 generation)
{
    ShelfStore* self = this;
    Mailbox::runThenPost<std::optional<qint64>>(
        workPool(), m_mailbox,
        [items, cancel, sizeOf = m_services.sizeOf]() -> std::optional<qint64> {
            qint64 total = 0;
            for (const FileItem& item : items) {
                if (cancel->isCancelled())
                    return std::nullopt;
                total += sizeOf ? sizeOf(item.path, cancel) : 0;
            }
            if (cancel->isCancelled())
                return std::nullopt;
            return total;
        },
        [self, generation](std::optional<qint64> total) {
            if (!total || generation != self->m_generation || *total == self->m_totalBytes)
                return;
            self->m_totalBytes = *total;
            Q_EMIT self->totalBytesChanged();
        });
}

// ---- state ----

qsizetype ShelfStore::indexOf(const QUuid& id) const
{
    for (qsizetype i = 0; i < m_shelves.size(); ++i) {
        if (m_shelves[i].id == id)
            return i;
    }
    return -1;
}

// Gives -1 only for an empty list. An active identity that is unset or matches no shelf falls back
// to index 0, so between removing a shelf and choosing the next active one the first shelf stands
// in.
qsizetype ShelfStore::activeIndex() const
{
    if (m_shelves.isEmpty())
        return -1;
    if (m_activeId) {
        if (const qsizetype i = indexOf(*m_activeId); i >= 0)
            return i;
    }
    return 0;
}

std::optional<Shelf> ShelfStore::active() const
{
    const qsizetype i = activeIndex();
    return i >= 0 ? std::optional<Shelf>(m_shelves[i]) : std::nullopt;
}

// Changes the identity, signals and derives again, but does not save; callers follow it with
// persist().
void ShelfStore::setActiveId(std::optional<QUuid> id)
{
    if (id == m_activeId)
        return;
    m_activeId = id;
    Q_EMIT activeIdChanged();
    refreshDerived();
}

// Replaces the list and signals only on a real difference. Saving and deriving are left to the
// caller's persist().
void ShelfStore::setShelves(QList<Shelf> shelves)
{
    if (shelves == m_shelves)
        return;
    m_shelves = std::move(shelves);
    Q_EMIT shelvesChanged();
}

void ShelfStore::setHighlighted(QSet<QString> paths)
{
    if (paths == m_highlighted)
        return;
    m_highlighted = std::move(paths);
    Q_EMIT highlightedChanged();
}

QStringList ShelfStore::activePathsExisting() const
{
    QStringList existing;
    const qsizetype index = activeIndex();
    if (index < 0)
        return existing;
    for (const QString& path : m_shelves[index].paths) {
        if (QFileInfo::exists(path))
            existing.append(path);
    }
    return existing;
}

void ShelfStore::activate(const QUuid& id)
{
    setActiveId(id);
    persist();
}

// Works on a copy and stops when no member moved, so a relocation that touches no shelf causes
// neither a signal nor a save.
void ShelfStore::relocate(const std::function<std::optional<QStringList>(const QStringList&)>& relocation)
{
    if (m_shelves.isEmpty())
        return;
    QList<Shelf> shelves = m_shelves;
    if (!relocateMembers(shelves, relocation))
        return;
    setShelves(std::move(shelves));
    persist();
}

void ShelfStore::relocate(const PathRelocation& relocation)
{
    relocate([&relocation](const QStringList& paths) { return relocation.relocate(paths); });
}

// Looks for vanished paths of the active shelf on a worker and drops them when the answer arrives.
// A newer call cancels the earlier one, whose result then emits nothing.
void ShelfStore::prune()
{
    const qsizetype index = activeIndex();
    if (index < 0)
        return;
    const QUuid shelfId = m_shelves[index].id;
    const QStringList paths = m_shelves[index].paths;
    if (m_pruning)
        m_pruning->cancel();
    m_pruning = makeCancelToken();
    const quint64 generation = ++m_pruneGeneration;
    ShelfStore* self = this;
    Mailbox::runThenPost<std::optional<QSet<QString>>>(
        workPool(), m_mailbox,
        [paths, cancel = m_pruning, roots = m_services.roots] {
            return VanishedPaths::goneForGood(paths, roots ? roots() : VanishedPaths::Mounts::current(), cancel);
        },
        [self, shelfId, generation](std::optional<QSet<QString>> found) {
            if (!found || generation != self->m_pruneGeneration)
                return;
            const QSet<QString>& gone = *found;
            // Looked up again by identity, because shelves may have been added, deleted or edited
            // while the worker ran. The paths are likewise removed from the current list, not from
            // the snapshot the worker was given.
            const qsizetype i = self->indexOf(shelfId);
            int dropped = 0;
            if (i >= 0 && !gone.isEmpty()) {
                QList<Shelf> shelves = self->m_shelves;
                dropped = int(shelves[i].paths.removeIf([&gone](const QString& p) { return gone.contains(p); }));
                if (dropped > 0) {
                    self->setShelves(std::move(shelves));
                    self->persist();
                }
            }
            // Emitted with 0 as well, so a listener learns that the check finished even if nothing
            // was dropped.
            Q_EMIT self->pruned(dropped);
        });
}

// ---- actions ----

QStringList ShelfStore::add(const QStringList& paths, std::optional<QUuid> target)
{
    if (!target) {
        const qsizetype a = activeIndex();
        if (a < 0)
            return {};
        target = m_shelves[a].id;
    }
    const qsizetype index = indexOf(*target);
    if (index < 0)
        return {};
    QList<Shelf> shelves = m_shelves;
    Shelf& shelf = shelves[index];
    // Skips paths already on the shelf and repeats within the call. With [b, c] on the shelf,
    // adding [a, b, a] gives fresh = [a] and the shelf [a, b, c]; b keeps its place.
    const QSet<QString> present(shelf.paths.cbegin(), shelf.paths.cend());
    QStringList fresh;
    QSet<QString> seen;
    for (const QString& path : paths) {
        if (present.contains(path) || seen.contains(path))
            continue;
        seen.insert(path);
        fresh.append(path);
    }
    shelf.paths = fresh + shelf.paths;
    setShelves(std::move(shelves));
    // The panel opens the shelf section even if nothing was new, so the person sees that the paths
    // are there.
    m_panel.reveal(ControlPanelStore::Section::shelf);
    persist();
    return fresh;
}

// Adds the paths, highlights them for the length of the reveal timer and lets endReveal() put the
// panel back.
void ShelfStore::reveal(const QStringList& paths, std::optional<QUuid> target)
{
    // Taken before add(), which itself opens the shelf section. A second reveal during the first
    // keeps the first snapshot; otherwise the layout opened for the reveal would be restored as if
    // the person had chosen it.
    if (!m_revealRestore)
        m_revealRestore = RevealRestore{m_panel.isShowing(ControlPanelStore::Section::shelf), m_panel.layout()};
    Q_EMIT revealRestoreChanged();
    const QStringList fresh = add(paths, target);
    // If the paths were already on the shelf, nothing is fresh and the given paths are highlighted
    // instead.
    const QStringList shown = fresh.isEmpty() ? paths : fresh;
    m_revealTimer->stop();
    setHighlighted(QSet<QString>(shown.cbegin(), shown.cend()));
    m_revealTimer->start();
}

void ShelfStore::endReveal()
{
    setHighlighted({});
    // The snapshot is cleared before the signal and before setLayout, so listeners already see the
    // reveal as over and the next reveal records a new one.
    const std::optional<RevealRestore> restore = std::exchange(m_revealRestore, std::nullopt);
    Q_EMIT revealRestoreChanged();
    // The layout goes back only if the shelf section was not showing before; otherwise the panel
    // is left as it is now.
    if (restore && !restore->wasOpen)
        m_panel.setLayout(restore->layout);
}

void ShelfStore::remove(const QString& path)
{
    const qsizetype index = activeIndex();
    if (index < 0)
        return;
    QList<Shelf> shelves = m_shelves;
    shelves[index].paths.removeAll(path);
    setShelves(std::move(shelves));
    persist();
}

// Asks before clearing, unless the setting turns the question off. With no confirmClear function
// the question is asked.
void ShelfStore::requestClear()
{
    // Paths of missing files count too: a shelf that shows nothing can still be cleared.
    const qsizetype index = activeIndex();
    if (index < 0 || m_shelves[index].paths.isEmpty())
        return;
    if (m_services.confirmClear && !m_services.confirmClear()) {
        clear();
        return;
    }
    PromptRequest request;
    request.message = shelfText("Clear the shelf?");
    request.information = shelfText("This only forgets what's on the shelf \u2014 no file of yours is touched.");
    request.buttons = {shelfText("Clear"), shelfText("Cancel")};
    request.suppressionTitle = shelfText("Don't ask again");
    // The answer may come after the store is gone; the guarded pointer is then null and the answer
    // is ignored.
    QPointer<ShelfStore> self(this);
    m_prompter.ask(request, [self](const PromptAnswer& answer) {
        if (!self)
            return;
        // Read apart from the button, so "Don't ask again" is kept even when the answer is Cancel.
        if (answer.suppressed && self->m_services.setConfirmClear)
            self->m_services.setConfirmClear(false);
        if (answer.button == 0)
            self->clear();
    });
}

void ShelfStore::clear()
{
    const qsizetype index = activeIndex();
    if (index < 0)
        return;
    QList<Shelf> shelves = m_shelves;
    shelves[index].paths.clear();
    setShelves(std::move(shelves));
    persist();
}

Shelf ShelfStore::create(const QString& name)
{
    const Shelf shelf = Shelf::make(name);
    QList<Shelf> shelves = m_shelves;
    shelves.append(shelf);
    // The shelf must be in the list before it is made active: setActiveId derives at once and
    // would otherwise fall back to the first shelf.
    setShelves(std::move(shelves));
    setActiveId(shelf.id);
    persist();
    return shelf;
}

void ShelfStore::rename(const QUuid& id, const QString& name)
{
    const qsizetype index = indexOf(id);
    if (index < 0)
        return;
    QList<Shelf> shelves = m_shelves;
    shelves[index].name = name;
    setShelves(std::move(shelves));
    persist();
}

// Refuses to delete the last shelf, deletes an empty one without asking and asks for one with
// paths. The count in the question includes paths whose files are missing.
void ShelfStore::requestDelete(const QUuid& id)
{
    if (m_shelves.size() < 2)
        return;
    const qsizetype index = indexOf(id);
    if (index < 0)
        return;
    const Shelf& shelf = m_shelves[index];
    if (shelf.paths.isEmpty()) {
        deleteShelf(id);
        return;
    }
    PromptRequest request;
    request.message = shelfText("Delete the shelf \u201C%1\u201D?").arg(shelf.name);
    request.information =
        countText(shelf.paths.size(),
                  shelfText("It holds %n file. Deleting it only forgets it \u2014 no file of yours is touched."),
                  shelfText("It holds %n files. Deleting it only forgets them \u2014 no file of yours is touched."));
    request.buttons = {shelfText("Delete"), shelfText("Cancel")};
    request.destructive = true;
    QPointer<ShelfStore> self(this);
    // Captures the identity, not an index or the reference above, since the list may change while
    // the question is open.
    m_prompter.ask(request, [self, id](const PromptAnswer& answer) {
        if (self && answer.button == 0)
            self->deleteShelf(id);
    });
}

void ShelfStore::deleteShelf(const QUuid& shelfId)
{
    // A copy: the caller's id may live in the list this replaces (`deleteShelf(shelves().last().id)`).
    const QUuid id = shelfId;
    QList<Shelf> shelves = m_shelves;
    shelves.removeIf([&id](const Shelf& s) { return s.id == id; });
    // Deleting the last shelf directly leaves a new empty one in its place, so first() below has
    // something to return.
    if (shelves.isEmpty())
        shelves.append(Shelf::make(defaultName()));
    setShelves(std::move(shelves));
    if (m_activeId == id)
        setActiveId(m_shelves.first().id);
    persist();
}

// Submits the active shelf's existing files to be moved into the folder. The shelf itself is not
// changed here; settleMoves() removes what really landed.
void ShelfStore::moveActive(const QString& folderPath)
{
    const qsizetype index = activeIndex();
    if (index < 0)
        return;
    const QString folder = QFileInfo(folderPath).canonicalFilePath();
    QStringList candidates;
    for (const QString& path : activePathsExisting()) {
        // Canonical paths are compared, so a folder reached through a symbolic link still matches.
        // With the folder /a/b, the file /a/b/x is already there and is left out of the job.
        const QString parent = QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
        if (folder.isEmpty() || parent != folder)
            candidates.append(path);
    }
    if (candidates.isEmpty() || !m_services.submitMove)
        return;
    // The shelf's identity is stored under the job's, because another shelf may be active by the
    // time the job ends. A refused job leaves no entry.
    if (const auto job = m_services.submitMove(candidates, folderPath))
        m_movesInFlight.insert(*job, m_shelves[index].id);
}

void ShelfStore::settleMoves()
{
    if (m_movesInFlight.isEmpty() || !m_services.history)
        return;
    const QList<LandedRecord> history = m_services.history();
    // The loop runs over a copy because entries are removed from m_movesInFlight along the way.
    const QHash<QUuid, QUuid> entries = m_movesInFlight;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        const auto record = std::find_if(history.cbegin(), history.cend(),
                                         [&it](const LandedRecord& r) { return r.id == it.key(); });
        // A job not yet in the history keeps its entry and is looked for again at the next history
        // change.
        if (record == history.cend())
            continue;
        m_movesInFlight.remove(it.key());
        // Nothing landed, for whatever reason: the entry is gone, but the files stay on the shelf.
        if (record->landed.isEmpty())
            continue;
        // Both ends are collected because relocate() may already have rewritten the member. For a
        // move from /a/x to /b/x the shelf can hold either path, and either one is removed.
        QSet<QString> ends;
        for (const auto& pair : record->landed) {
            ends.insert(pair.first);
            ends.insert(pair.second);
        }
        const qsizetype index = indexOf(it.value());
        // The shelf was deleted while its files were moving, so there is nothing to take them off.
        if (index < 0)
            continue;
        QList<Shelf> shelves = m_shelves;
        shelves[index].paths.removeIf([&ends](const QString& p) { return ends.contains(p); });
        setShelves(std::move(shelves));
        persist();
    }
}

void ShelfStore::setCatchingDrag(bool catching)
{
    if (catching == m_isCatchingDrag)
        return;
    m_isCatchingDrag = catching;
    Q_EMIT isCatchingDragChanged();
}

void ShelfStore::endCatchingDrag()
{
    setCatchingDrag(false);
}

// ---- QML conveniences ----

QString ShelfStore::activeIdText() const
{
    return m_activeId ? StoreFormat::uuidText(*m_activeId) : QString();
}

QStringList ShelfStore::shelfNames() const
{
    QStringList names;
    for (const Shelf& shelf : m_shelves)
        names.append(shelf.name);
    return names;
}

// Comes from a set, so the order of the paths is arbitrary.
QStringList ShelfStore::highlightedList() const
{
    return QStringList(m_highlighted.cbegin(), m_highlighted.cend());
}

namespace {
// Drops URLs that are not local files and strips trailing slashes. add() compares paths as text,
// so "/a/b/" and "/a/b" would otherwise be two entries; the size check keeps the root "/" from
// becoming empty.
QStringList localPaths(const QList<QUrl>& urls)
{
    QStringList paths;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        QString path = NativePath::localPath(url);   // percent escapes decoded, bytes kept
        while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
            path.chop(1);
        paths.append(path);
    }
    return paths;
}
} // namespace

void ShelfStore::addUrls(const QList<QUrl>& urls)
{
    add(localPaths(urls));
}

void ShelfStore::revealUrls(const QList<QUrl>& urls)
{
    reveal(localPaths(urls));
}

void ShelfStore::removeUrl(const QUrl& url)
{
    if (url.isLocalFile())
        remove(NativePath::localPath(url));
}

} // namespace qm

#include "moc_ShelfStore.cpp"
