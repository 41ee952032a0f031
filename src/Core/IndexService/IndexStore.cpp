#include "Core/IndexService/IndexStore.h"

#include "Core/Index/FileListStore.h"
#include "Core/Index/IndexFile.h"
#include "Core/Settings/SerialWriter.h"
#include "Platform/BackgroundWork.h"
#include "Platform/ProcessMemory.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QTimer>

#include <mutex>

namespace qm {

namespace {

Q_LOGGING_CATEGORY(lcIndex, "quillmoor.index")

// Logs a failed write once, until a write succeeds again; the old file and journal stay as they were.
bool logged(bool ok, const QString& file, const QString& error, std::atomic<bool>& failing)
{
    if (ok) {
        if (failing.exchange(false))
            qCInfo(lcIndex, "The storage index is saved again to %s", qUtf8Printable(file));
        return true;
    }
    if (error == QLatin1String("stopped"))
        return false;   // a fold given up at quit: nothing is lost
    if (!failing.exchange(true))
        qCWarning(lcIndex, "Could not save the storage index to %s (%s); the stored file is kept as it was",
                  qUtf8Printable(file), qUtf8Printable(error.isEmpty() ? QStringLiteral("unknown error") : error));
    return false;
}

// Seconds since the last lap (or the start).
class Stopwatch {
public:
    double lap()
    {
        const auto now = IndexStore::Clock::now();
        return std::chrono::duration<double>(now - std::exchange(m_last, now)).count();
    }

private:
    IndexStore::Clock::time_point m_last = IndexStore::Clock::now();
};

IndexStore::Loaded readFile(const QString& file, const QList<IndexRoot>& bootRoots, const QString& bootId,
                            const WallClock& wall)
{
    IndexStore::Loaded loaded;
    Stopwatch watch;
    IndexJournal::Loaded read = IndexJournal::load(file);
    IndexFile::LoadResult& result = read.file;
    loaded.journal = read.journal;
    loaded.base = read.base;
    loaded.journalUsable = read.journalUsable;
    if (!read.journal.problem.isEmpty())
        qCWarning(lcIndex, "The storage index's journal %s holds %s; %s", qUtf8Printable(IndexJournal::pathFor(file)),
                  qUtf8Printable(read.journal.problem),
                  read.journal.setAsidePath.isEmpty() ? "it could not be moved aside"
                                                      : qUtf8Printable(QStringLiteral("moved aside to ") + read.journal.setAsidePath));
    loaded.steps.read = watch.lap();
    if (!result.loaded) {
        // An undecodable file is set aside by the load; one that could not be moved stays
        // where it is and must never be overwritten.
        loaded.blocked = !result.error.isEmpty() && !result.setAside && QFileInfo::exists(file);
        return loaded;
    }
    StorageSnapshot snapshot = std::move(result.snapshot);
    QList<IndexRoot> roots = bootRoots;
    for (IndexRoot root : std::as_const(snapshot.roots)) {
        if (root.volume.isBoot || root.volume.id == bootId)
            continue;
        root.volume.isMounted = false;
        roots.append(root);
    }
    snapshot.roots = roots;
    loaded.diverged = snapshot.sanitise(std::nullopt, wall);
    loaded.steps.rules = watch.lap();
    // The lists out of the heap before the totals share any of them.
    FileListStore::map(snapshot, QFileInfo(file).absolutePath());
    loaded.steps.lists = watch.lap();
    snapshot.rebuildTotals();
    loaded.steps.totals = watch.lap();
    loaded.snapshot = std::move(snapshot);
    return loaded;
}

} // namespace

// What the writer knows of the disk: the file the journal's entries build on. Read and written on
// the writer's thread, and by the quit once the writer is idle.
struct IndexStore::Disk {
    std::mutex lock;
    std::optional<IndexJournal::FileIdentity> base;
    bool journalUsable = true;

    std::optional<IndexJournal::FileIdentity> currentBase()
    {
        std::lock_guard guard(lock);
        return journalUsable ? base : std::nullopt;
    }
};

namespace {

// Writes the whole index and starts an empty journal naming it.
bool foldNow(const QString& file, const StorageSnapshot& snapshot, const std::shared_ptr<IndexStore::Disk>& disk,
             const std::atomic<bool>* stop, std::atomic<bool>& failing)
{
    QString error;
    bool ok = false;
    {
        std::lock_guard guard(disk->lock);
        if (disk->journalUsable) {
            ok = IndexJournal::fold(file, snapshot, nullptr, {}, stop, &error);
        } else {
            // Something in the journal's place that could not be moved: the file alone, the journal
            // left as it is (it names another file, so it is never applied).
            ok = IndexFile::save(file, snapshot, &error, stop);
        }
        disk->base = IndexJournal::FileIdentity::of(file);
    }
    return logged(ok, file, error, failing);
}

// Appends one change; false when the journal cannot take it (none usable, or it names another file).
bool appendNow(const QString& journal, const QByteArray& entry, const std::shared_ptr<IndexStore::Disk>& disk)
{
    const std::optional<IndexJournal::FileIdentity> base = disk->currentBase();
    if (!base)
        return false;
    QString error;
    if (IndexJournal::append(journal, *base, entry, {}, 1 << 20, &error))
        return true;
    qCInfo(lcIndex, "The storage index's journal could not take a change (%s); the whole index is written",
           qUtf8Printable(error));
    return false;
}

} // namespace

IndexStore::IndexStore(QObject* owner, QString file, Millis saveDebounce, Millis saveImmediately, Millis foldQuiet,
                       std::weak_ptr<Mailbox> mailbox, std::function<void()> saved)
    : m_file(std::move(file))
    , m_journal(IndexJournal::pathFor(m_file))
    , m_saveDebounce(saveDebounce)
    , m_saveImmediately(saveImmediately)
    , m_foldQuiet(foldQuiet)
    , m_mailbox(std::move(mailbox))
    , m_saved(std::move(saved))
    , m_disk(std::make_shared<Disk>())
    , m_writer(std::make_unique<SerialWriter>(QStringLiteral("index")))
    , m_epoch(std::make_shared<WriteEpoch>())
{
    // The writer's thread (and the encoding threads it starts) works below the dashboard build that
    // follows a scan: both start as a scan ends, and the build is what a person waits for.
    m_writer->run([] { BackgroundWork::lowerThisThread(); });
    m_saveTask = new QTimer(owner);
    m_saveTask->setSingleShot(true);
    QObject::connect(m_saveTask, &QTimer::timeout, owner, [this] { write(); });
    // A quiet moment: the journal goes into the file, so that the next load reads one file.
    m_quietTask = new QTimer(owner);
    m_quietTask->setSingleShot(true);
    QObject::connect(m_quietTask, &QTimer::timeout, owner, [this] {
        if (m_changed || !m_latest || m_appendedSinceFold == 0)
            return;
        queueFold(m_latest->first, m_latest->second, false);
    });
}

IndexStore::~IndexStore()
{
    m_writer.reset();   // lands every queued write
}

qint64 IndexStore::sizeOnDisk() const
{
    const QFileInfo info(m_file);
    return (info.exists() ? info.size() : 0) + journalSize();
}

qint64 IndexStore::journalSize() const { return IndexJournal::size(m_journal); }

void IndexStore::load(QThreadPool& pool, QList<IndexRoot> bootRoots, QString bootId, WallClock wall,
                      std::function<void(Loaded)> done)
{
    // Reading, decoding and re-totalling a large index takes seconds: never on the main thread.
    QThreadPool* spare = &pool;
    Mailbox::runThenPost<Loaded>(
        pool, m_mailbox,
        [file = m_file, bootRoots = std::move(bootRoots), bootId = std::move(bootId), wall = std::move(wall)] {
            Loaded loaded = readFile(file, bootRoots, bootId, wall);
            loaded.posted = Clock::now();
            return loaded;
        },
        [spare, done = std::move(done)](Loaded loaded) {
            // Only once the index has arrived, and off this thread: publication never waits for this.
            spare->start([] { ProcessMemory::returnFreed(); });
            done(std::move(loaded));
        });
}

void IndexStore::loaded(quint64 revision, const Loaded& loaded, const StorageSnapshot* adopted)
{
    m_blocked = loaded.blocked;
    {
        std::lock_guard guard(m_disk->lock);
        m_disk->base = loaded.base;
        m_disk->journalUsable = loaded.journalUsable;
    }
    if (!adopted)
        return;
    m_loadedRevision = revision;
    m_savedRevision->store(revision);   // the file and journal hold what was just read
    m_appendedSinceFold = loaded.journal.entries > 0 ? IndexJournal::size(m_journal) : 0;
    // Records the rules dropped or re-keyed as they were read: the file no longer matches the index
    // record for record, so the next write is a whole one.
    m_whole = loaded.diverged;
    if (adopted->complete && m_appendedSinceFold > 0) {
        // The journal read goes into the file at the first quiet moment.
        m_latest = std::make_pair(*adopted, revision);
        m_quietTask->start(int(m_foldQuiet.count()));
    }
}

void IndexStore::note(std::optional<QStringList> touched)
{
    m_changed = true;
    if (touched) {
        for (const QString& folder : std::as_const(*touched))
            m_touched.insert(folder);
    } else {
        m_whole = true;
    }
}

void IndexStore::schedule(const StorageSnapshot& snapshot, quint64 revision, std::optional<QStringList> touched)
{
    note(std::move(touched));
    if (!snapshot.complete)
        return;   // an index whose scan never finished is not saved (the quit keeps it)
    m_latest = std::make_pair(snapshot, revision);
    m_saveTask->stop();
    if (IndexTiming::since(m_lastSaved) > m_saveImmediately) {
        write();
        return;
    }
    m_saveTask->start(int(m_saveDebounce.count()));
}

bool IndexStore::isPending() const { return m_saveTask->isActive(); }

void IndexStore::forgetPending()
{
    m_touched.clear();
    m_whole = false;
    m_changed = false;
}

void IndexStore::queueFold(const StorageSnapshot& snapshot, quint64 revision, bool carriesChanges)
{
    m_quietTask->stop();
    m_appendedSinceFold = 0;
    if (m_blocked)
        return;
    const qint64 value = m_epoch->current();
    // A fold of what the file and journal already hold may be stopped at quit; one carrying changes
    // the journal lacks runs to its end.
    std::shared_ptr<std::atomic<bool>> stop = carriesChanges ? nullptr : m_stopFolds;
    m_writer->run([snapshot, value, revision, saved = m_savedRevision, epoch = m_epoch, file = m_file,
                   disk = m_disk, failing = m_failing, mailbox = m_mailbox, notify = m_saved, stop] {
        if (epoch->current() != value)
            return;   // cleared meanwhile
        Stopwatch watch;
        const bool done = foldNow(file, snapshot, disk, stop.get(), *failing);
        qCDebug(lcIndex, "fold %s after %.3f s", done ? "done" : "given up", watch.lap());
        if (stop && stop->load())
            return;   // the quit stopped it: nothing to hand back that the exit does not
        FileListStore::letPagesGo();   // the save read every list
        ProcessMemory::returnFreed();
        if (!done)
            return;   // the next write tries again
        saved->store(revision);
        if (auto box = mailbox.lock())
            box->post(notify);
    });
}

void IndexStore::write()
{
    m_lastSaved = Clock::now();
    if (!m_latest || m_blocked || !m_changed)
        return;
    const StorageSnapshot& snapshot = m_latest->first;
    const quint64 revision = m_latest->second;
    const qint64 foldAt = std::max<qint64>(qint64(64) << 20, sizeOnDisk() / 4);
    if (m_whole || m_appendedSinceFold > foldAt) {
        forgetPending();
        queueFold(snapshot, revision, true);
        m_latest.reset();
        return;
    }
    // One entry with the touched folders' records, made here (a few records) so that the writer
    // holds its bytes only; the snapshot goes along in case the journal cannot take it.
    const QByteArray entry = IndexJournal::encodeEntry(snapshot, QStringList(m_touched.begin(), m_touched.end()));
    forgetPending();
    m_appendedSinceFold += entry.size();
    const qint64 value = m_epoch->current();
    m_writer->run([snapshot, entry, value, revision, saved = m_savedRevision, epoch = m_epoch, file = m_file,
                   journal = m_journal, disk = m_disk, failing = m_failing, mailbox = m_mailbox, notify = m_saved] {
        if (epoch->current() != value)
            return;   // cleared meanwhile
        if (!appendNow(journal, entry, disk) && !foldNow(file, snapshot, disk, nullptr, *failing))
            return;
        saved->store(revision);
        if (auto box = mailbox.lock())
            box->post(notify);
    });
    m_quietTask->start(int(m_foldQuiet.count()));
}

void IndexStore::drain() { m_writer->drain(); }

void IndexStore::flush(const StorageSnapshot& snapshot, quint64 revision, bool indexLoaded)
{
    m_saveTask->stop();
    m_quietTask->stop();
    m_latest.reset();
    // A fold under way only writes again what the file and journal hold: it stops, and the quit
    // never waits for a whole save of the index.
    m_stopFolds->store(true);
    Stopwatch watch;
    m_writer->drain();
    m_stopFolds = std::make_shared<std::atomic<bool>>(false);
    qCDebug(lcIndex, "quit: the writer was idle after %.3f s", watch.lap());
    const auto timed = qScopeGuard([&] { qCDebug(lcIndex, "quit: the changes kept in %.3f s", watch.lap()); });
    // A quit never costs a good index: nothing is written before the stored file has been read, and
    // then only a finished index or one that changed since (an untouched partial index is already on
    // disk as it is, and an empty one is worth nothing).
    if (!indexLoaded || m_blocked)
        return;
    if (m_savedRevision->load() == revision)
        return;   // the file already holds this snapshot: nothing to gain, much to wait for
    if (!snapshot.complete && revision == m_loadedRevision)
        return;
    // Only the changes not yet kept, as one entry; the whole file only when their folders are unknown
    // (or the journal cannot take them).
    bool done = false;
    if (snapshot.complete && !m_whole && m_changed) {
        const QByteArray entry = IndexJournal::encodeEntry(snapshot, QStringList(m_touched.begin(), m_touched.end()));
        done = appendNow(m_journal, entry, m_disk);
    }
    if (!done)
        done = foldNow(m_file, snapshot, m_disk, nullptr, *m_failing);
    forgetPending();
    if (done)
        m_savedRevision->store(revision);
}

void IndexStore::clear(quint64 revision)
{
    m_saveTask->stop();
    m_quietTask->stop();
    m_latest.reset();
    forgetPending();
    m_appendedSinceFold = 0;
    m_loadedRevision = revision;   // nothing worth keeping until a new scan
    m_epoch->advance();
    // Shares the writer's queue, so it runs after every earlier write, which now skips. The journal
    // goes with the file (what is in its place is only ever unlinked, never followed).
    m_writer->run([file = m_file, journal = m_journal, disk = m_disk] {
        QFile::remove(file);
        std::lock_guard guard(disk->lock);
        if (disk->journalUsable)
            QFile::remove(journal);
        disk->base.reset();
    });
}

} // namespace qm
