/*
 * Keeps an ordered, stored list of paths waiting to be copied, and hands chosen ones to the file
 * operation queue. A change edits a copy of the entries, passes it to setEntries, which signals a
 * real difference, and then calls persist, which rebuilds the path set and queues a write. The
 * path set mirrors the entries for duplicate checks, so leaving out persist would make it stale as
 * well as lose the change on disk. Pruning looks for vanished paths on a worker and applies its
 * answer through the mailbox.
 */
#include "Core/Operations/CopyQueue.h"

#include "Core/Operations/FileOperationQueue.h"
#include "Core/Operations/PathRelocation.h"
#include "Core/Settings/SerialWriter.h"
#include "Core/Settings/StoreFormat.h"
#include "Core/Settings/UnreadableStore.h"
#include "Platform/Defaults.h"
#include "Platform/Mailbox.h"
#include "Platform/WorkPool.h"
#include "Platform/NativePath.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThreadPool>

#include <sys/stat.h>

namespace qm {

namespace {

std::unique_ptr<CopyQueue>& copyQueueSlot()
{
    static std::unique_ptr<CopyQueue> slot;
    return slot;
}

// Existence as the user sees it: a link counts when its target exists.
bool existsNow(const QString& path)
{
    // Any failure of stat counts as absence, so a path behind a folder that may not be searched is
    // treated like a deleted one.
    struct stat st;
    return ::stat(NativePath::encode(path).constData(), &st) == 0;
}

} // namespace

// ---- stored form ----

std::optional<CopyQueueEntry> CopyQueueEntry::decode(const QJsonValue& value)
{
    // An element is refused whole if a field is missing, has the wrong type or holds an unparsable
    // id; no field gets a default.
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue id = object.value(QStringLiteral("id"));
    const QJsonValue path = object.value(QStringLiteral("path"));
    const QJsonValue added = object.value(QStringLiteral("added"));
    if (!id.isString() || !path.isString() || !added.isDouble())
        return std::nullopt;
    const auto uuid = StoreFormat::parseUuid(id.toString());
    if (!uuid)
        return std::nullopt;
    return CopyQueueEntry{*uuid, path.toString(), added.toDouble()};
}

QByteArray CopyQueueEntry::encode(const QList<CopyQueueEntry>& entries)
{
    QJsonArray array;
    for (const CopyQueueEntry& entry : entries) {
        QJsonObject object;
        object.insert(QStringLiteral("id"), StoreFormat::uuidText(entry.id));
        object.insert(QStringLiteral("path"), entry.path);
        object.insert(QStringLiteral("added"), entry.added);
        array.append(object);
    }
    return StoreFormat::escapeSlashes(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// ---- the queue ----

CopyQueue::Services CopyQueue::Services::standard()
{
    Services s;
    s.submitCopy = [](const QStringList& paths, const QString& folder) {
        return FileOperationQueue::shared().submit(FileOperationKind::copy, paths, folder);
    };
    s.wouldRecurse = [](const QString& source, const QString& folder) {
        return FileOperationQueue::wouldRecurse(source, folder);
    };
    s.mounts = [] { return VanishedPaths::Mounts::current(); };
    s.now = [] { return StoreFormat::nowSinceReference(); };
    return s;
}

CopyQueue::CopyQueue(Defaults& store, Services services, QObject* parent)
    : QObject(parent), m_store(store), m_services(std::move(services))
{
    m_writer = std::make_unique<SerialWriter>(QStringLiteral("copyqueue"));
    m_mailbox = std::make_shared<Mailbox>(this);
    load();
}

CopyQueue::~CopyQueue()
{
    // A prune answer holds a raw pointer to this queue, so the mailbox is closed before anything
    // else is taken down.
    m_mailbox->close();
    if (m_pruning)
        m_pruning->cancel();
    m_writer->drain();
}

CopyQueue& CopyQueue::shared()
{
    auto& slot = copyQueueSlot();
    // Only the instance made here is registered for path relocation; a queue constructed directly
    // must have relocate called by its owner.
    if (!slot) {
        slot = std::make_unique<CopyQueue>(Defaults::shared(), Services::standard());
        CopyQueue* queue = slot.get();
        PathRelocation::registerStore(RelocationStore::copyQueue, queue,
                                      [queue](const PathRelocation& relocation) { queue->relocate(relocation); });
    }
    return *slot;
}

CopyQueue* CopyQueue::existing()
{
    // Null until shared() has first run and again after resetShared(), so asking does not create
    // the queue.
    return copyQueueSlot().get();
}

void CopyQueue::resetShared()
{
    copyQueueSlot().reset();
}

void CopyQueue::drainWrites()
{
    m_writer->drain();
}

void CopyQueue::load()
{
    // Assigned directly rather than through setEntries: loading emits no signal and writes nothing
    // back.
    m_entries = UnreadableStore::list<CopyQueueEntry>(key, m_store, &CopyQueueEntry::decode);
    m_paths.clear();
    for (const CopyQueueEntry& entry : std::as_const(m_entries))
        m_paths.insert(entry.path);
    // With no stored choice, entries stay in the queue after a paste.
    m_keepsAfterPaste = m_store.boolValue(keepKey).value_or(true);
}

void CopyQueue::setEntries(QList<CopyQueueEntry> entries)
{
    if (entries == m_entries)
        return;
    m_entries = std::move(entries);
    Q_EMIT entriesChanged();
}

void CopyQueue::persist()
{
    // Runs on every call, even when setEntries found no difference, so adding only queued paths
    // still writes the list.
    m_paths.clear();
    for (const CopyQueueEntry& entry : std::as_const(m_entries))
        m_paths.insert(entry.path);
    // Encoded off the main thread from a copy: a later change cannot reach a pending write.
    Defaults* store = &m_store;
    m_writer->run([store, copy = m_entries] { store->setValue(key, CopyQueueEntry::encode(copy)); });
}

QStringList CopyQueue::pathList() const
{
    QStringList out;
    out.reserve(m_entries.size());
    for (const CopyQueueEntry& entry : m_entries)
        out.append(entry.path);
    return out;
}

void CopyQueue::setPicking(bool picking)
{
    if (picking == m_isPicking)
        return;
    m_isPicking = picking;
    Q_EMIT isPickingChanged();
}

void CopyQueue::setKeepsAfterPaste(bool keep)
{
    // Stored before the comparison, so choosing true while true is merely the default still
    // records it, without a signal.
    m_store.setValue(keepKey, keep);
    if (keep == m_keepsAfterPaste)
        return;
    m_keepsAfterPaste = keep;
    Q_EMIT keepsAfterPasteChanged();
}

// ---- changes ----

void CopyQueue::add(const QStringList& paths)
{
    QList<CopyQueueEntry> entries = m_entries;
    QSet<QString> queued = m_paths;
    for (const QString& path : paths) {
        // The set grows inside the loop, so adding a path twice in one call gives one entry.
        // Queued paths are skipped before the disk is touched.
        if (queued.contains(path) || !existsNow(path))
            continue;
        entries.append(CopyQueueEntry{QUuid::createUuid(), path, m_services.now()});
        queued.insert(path);
    }
    setEntries(std::move(entries));
    persist();
}

void CopyQueue::remove(const QUuid& id)
{
    QList<CopyQueueEntry> entries = m_entries;
    entries.removeIf([&id](const CopyQueueEntry& e) { return e.id == id; });
    setEntries(std::move(entries));
    persist();
}

void CopyQueue::remove(const QString& path)
{
    QList<CopyQueueEntry> entries = m_entries;
    entries.removeIf([&path](const CopyQueueEntry& e) { return e.path == path; });
    setEntries(std::move(entries));
    persist();
}

void CopyQueue::clear()
{
    setEntries({});
    persist();
}

void CopyQueue::prune()
{
    QStringList paths = pathList();
    if (m_pruning)
        m_pruning->cancel();
    m_pruning = makeCancelToken();
    // Cancelling cannot recall an answer already posted, so each run also carries a number. If run
    // 1 answers after run 2 has started, 1 no longer matches and the answer is dropped.
    const quint64 generation = ++m_pruneGeneration;
    CopyQueue* self = this;
    Mailbox::runThenPost<std::optional<QSet<QString>>>(
        workPool(), m_mailbox,
        [paths = std::move(paths), cancel = m_pruning, mounts = m_services.mounts] {
            // The mounts service is called on the worker thread, so a replacement must be callable
            // from there.
            return VanishedPaths::goneForGood(paths, mounts ? mounts() : VanishedPaths::Mounts::current(), cancel);
        },
        [self, generation](std::optional<QSet<QString>> found) {
            // A run without a result, or one overtaken by a newer run, ends without the pruned
            // signal; a completed run reports even 0 dropped.
            if (!found || generation != self->m_pruneGeneration)
                return;
            // Starts from the present entries, not the list that was checked, so paths added
            // meanwhile survive.
            QList<CopyQueueEntry> entries = self->m_entries;
            const int dropped =
                int(entries.removeIf([&found](const CopyQueueEntry& e) { return found->contains(e.path); }));
            if (dropped > 0) {
                self->setEntries(std::move(entries));
                self->persist();
            }
            Q_EMIT self->pruned(dropped);
        });
}

std::optional<QUuid> CopyQueue::paste(const QSet<QUuid>& ids, const QString& folder)
{
    QList<CopyQueueEntry> chosen;
    QStringList paths;
    // Walking the queue rather than the ids gives the copy the queue's order and ignores unknown
    // ids.
    for (const CopyQueueEntry& entry : std::as_const(m_entries)) {
        if (ids.contains(entry.id) && existsNow(entry.path)) {
            chosen.append(entry);
            paths.append(entry.path);
        }
    }
    if (chosen.isEmpty() || !m_services.submitCopy)
        return std::nullopt;
    const std::optional<QUuid> job = m_services.submitCopy(paths, folder);
    // Without a job nothing was taken on, so the queue stays as it was, whatever the keep setting.
    if (!job || m_keepsAfterPaste)
        return job;
    QSet<QUuid> accepted;
    for (const CopyQueueEntry& entry : std::as_const(chosen)) {
        // Entries that would be copied into themselves stay queued: pasting /a and /c into /a/b
        // removes only /c, if wouldRecurse reports /a.
        if (!(m_services.wouldRecurse && m_services.wouldRecurse(entry.path, folder)))
            accepted.insert(entry.id);
    }
    QList<CopyQueueEntry> entries = m_entries;
    entries.removeIf([&accepted](const CopyQueueEntry& e) { return accepted.contains(e.id); });
    setEntries(std::move(entries));
    persist();
    return job;
}

void CopyQueue::relocate(const PathRelocation& relocation)
{
    bool affected = false;
    for (const CopyQueueEntry& entry : std::as_const(m_entries)) {
        // A first pass looks for any affected path, so an unrelated move causes neither a signal
        // nor a write.
        if (relocation.relocated(entry.path) != entry.path) {
            affected = true;
            break;
        }
    }
    if (!affected)
        return;
    QList<CopyQueueEntry> entries;
    QSet<QString> placed;
    for (const CopyQueueEntry& entry : std::as_const(m_entries)) {
        const QString moved = relocation.relocated(entry.path);
        // A move can bring two entries to one path. If /a becomes /b, queued /a/x and /b/x both
        // end as /b/x, and the earlier one stays with its id and time.
        if (placed.contains(moved))
            continue;
        placed.insert(moved);
        entries.append(CopyQueueEntry{entry.id, moved, entry.added});
    }
    setEntries(std::move(entries));
    persist();
}

// ---- QML conveniences ----

void CopyQueue::addUrls(const QList<QUrl>& urls)
{
    QStringList paths;
    for (const QUrl& url : urls) {
        // URLs that are not local files are dropped without notice.
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    add(paths);
}

void CopyQueue::removeId(const QString& id)
{
    if (const auto uuid = StoreFormat::parseUuid(id))
        remove(*uuid);
}

QString CopyQueue::pasteIds(const QStringList& ids, const QString& folder)
{
    QSet<QUuid> set;
    for (const QString& text : ids) {
        // Unparsable ids are skipped; if none remain, paste starts nothing and the result is an
        // empty string.
        if (const auto uuid = StoreFormat::parseUuid(text))
            set.insert(*uuid);
    }
    const std::optional<QUuid> job = paste(set, folder);
    return job ? StoreFormat::uuidText(*job) : QString();
}

} // namespace qm
