#include "Core/IndexService/IndexStore.h"

#include "Core/Index/IndexFile.h"
#include "Core/Settings/SerialWriter.h"
#include "Platform/ProcessMemory.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTimer>

namespace qm {

namespace {

Q_LOGGING_CATEGORY(lcIndex, "quillmoor.index")

// Saves the index file; a failure (a full disk, a folder that cannot be written) leaves the old file
// as it was and is logged once, until a save succeeds again.
bool saveLogged(const QString& file, const StorageSnapshot& snapshot, std::atomic<bool>& failing)
{
    QString error;
    if (IndexFile::save(file, snapshot, &error)) {
        if (failing.exchange(false))
            qCInfo(lcIndex, "The storage index is saved again to %s", qUtf8Printable(file));
        return true;
    }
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
    IndexFile::LoadResult result = IndexFile::load(file);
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
    snapshot.sanitise(std::nullopt, wall);
    loaded.steps.rules = watch.lap();
    snapshot.rebuildTotals();
    loaded.steps.totals = watch.lap();
    loaded.snapshot = std::move(snapshot);
    return loaded;
}

} // namespace

IndexStore::IndexStore(QObject* owner, QString file, Millis saveDebounce, Millis saveImmediately,
                       std::weak_ptr<Mailbox> mailbox, std::function<void()> saved)
    : m_file(std::move(file))
    , m_saveDebounce(saveDebounce)
    , m_saveImmediately(saveImmediately)
    , m_mailbox(std::move(mailbox))
    , m_saved(std::move(saved))
    , m_writer(std::make_unique<SerialWriter>(QStringLiteral("index")))
    , m_epoch(std::make_shared<WriteEpoch>())
{
    m_saveTask = new QTimer(owner);
    m_saveTask->setSingleShot(true);
    QObject::connect(m_saveTask, &QTimer::timeout, owner, [this] {
        if (m_saveCopy) {
            auto [snapshot, revision] = *std::exchange(m_saveCopy, std::nullopt);
            write(snapshot, revision);
        }
    });
}

IndexStore::~IndexStore()
{
    m_writer.reset();   // lands every queued write
}

qint64 IndexStore::sizeOnDisk() const
{
    const QFileInfo info(m_file);
    return info.exists() ? info.size() : 0;
}

void IndexStore::load(QThreadPool& pool, QList<IndexRoot> bootRoots, QString bootId, WallClock wall,
                      std::function<void(Loaded)> done)
{
    // Reading, decoding and re-totalling a large index takes seconds: never on the main thread.
    pool.start([file = m_file, bootRoots = std::move(bootRoots), bootId = std::move(bootId), wall = std::move(wall),
                mailbox = m_mailbox, done = std::move(done)]() mutable {
        auto loaded = std::make_shared<Loaded>(readFile(file, bootRoots, bootId, wall));
        loaded->posted = Clock::now();
        if (auto box = mailbox.lock())
            box->post([done = std::move(done), loaded]() mutable { done(std::move(*loaded)); });
        // Only once the index is on its way: publication never waits for this.
        ProcessMemory::returnFreed();
    });
}

void IndexStore::loaded(quint64 revision, bool read, bool blocked)
{
    m_blocked = blocked;
    if (!read)
        return;
    m_loadedRevision = revision;
    m_savedRevision->store(revision);   // the file holds what was just read
}

void IndexStore::schedule(const StorageSnapshot& snapshot, quint64 revision)
{
    if (!snapshot.complete)
        return;   // an index whose scan never finished is not saved
    m_saveTask->stop();
    if (IndexTiming::since(m_lastSaved) > m_saveImmediately) {
        m_saveCopy.reset();
        write(snapshot, revision);
        return;
    }
    m_saveCopy = std::make_pair(snapshot, revision);
    m_saveTask->start(int(m_saveDebounce.count()));
}

bool IndexStore::isPending() const { return m_saveTask->isActive(); }

void IndexStore::write(const StorageSnapshot& snapshot, quint64 revision)
{
    m_lastSaved = Clock::now();
    if (m_blocked)
        return;
    const qint64 value = m_epoch->current();
    m_writer->run([snapshot, value, revision, saved = m_savedRevision, epoch = m_epoch, file = m_file,
                   failing = m_failing, mailbox = m_mailbox, notify = m_saved] {
        if (epoch->current() != value)
            return;   // cleared meanwhile
        const bool done = saveLogged(file, snapshot, *failing);
        ProcessMemory::returnFreed();
        if (!done)
            return;   // the next save tries again
        saved->store(revision);
        if (auto box = mailbox.lock())
            box->post(notify);
    });
}

void IndexStore::drain() { m_writer->drain(); }

void IndexStore::flush(const StorageSnapshot& snapshot, quint64 revision, bool indexLoaded)
{
    m_saveTask->stop();
    m_saveCopy.reset();
    m_writer->drain();
    // A quit never costs a good index: nothing is written before the stored file has been read, and
    // then only a finished index or one that changed since (an untouched partial index is already on
    // disk as it is, and an empty one is worth nothing).
    if (!indexLoaded || m_blocked)
        return;
    if (m_savedRevision->load() == revision)
        return;   // the file already holds this snapshot: nothing to gain, much to wait for
    if (!snapshot.complete && revision == m_loadedRevision)
        return;
    if (saveLogged(m_file, snapshot, *m_failing))
        m_savedRevision->store(revision);
}

void IndexStore::clear(quint64 revision)
{
    m_saveTask->stop();
    m_saveCopy.reset();
    m_loadedRevision = revision;   // nothing worth keeping until a new scan
    m_epoch->advance();
    // Shares the writer's queue, so it runs after every earlier write, which now skips.
    m_writer->run([file = m_file] { QFile::remove(file); });
}

} // namespace qm
