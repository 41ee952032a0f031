/*
 * Keeps a record per path of when a file was last used, in memory and in a property list file, and
 * asks a provider for what is missing or outdated. The records and the state of the running
 * refresh are touched on the serial queue, which stands in for a lock. A refresh goes from start()
 * to ask(), whose question runs on a one-thread pool, and back on the queue to answered(), which
 * asks for the next batch or prunes, saves and finishes. Results leave through the mailbox. A
 * counter raised by clear() tells a run that its answers are no longer wanted.
 */
#include "Core/Sources/LastUsedStore.h"

#include "Core/Settings/RuntimeEnvironment.h"
#include "Core/Sources/AccessTimeProvider.h"
#include "Platform/KeptTexts.h"
#include "Platform/Mailbox.h"
#include "Platform/NativePath.h"
#include "Platform/OwnFileWriter.h"
#include "Platform/ProcessMemory.h"
#include "Platform/PropertyList.h"
#include "Platform/SerialQueue.h"
#include "Platform/StoredFile.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace qm {

namespace {

// The file's dates are property-list dates; the records keep seconds since 2001.
QDateTime lastUsedStoreDate(Instant t)
{
    // Rounded to whole milliseconds, as the double may lie just below the intended one and
    // truncation would lose it. A date read back can thus differ slightly from the one stored.
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround((t + PropertyList::unixToReferenceOffset) * 1000.0)),
                                          Qt::UTC);
}

Instant lastUsedStoreInstant(const QDateTime& d)
{
    return double(d.toMSecsSinceEpoch()) / 1000.0 - PropertyList::unixToReferenceOffset;
}

// Moves the records' texts (paths and volumes) into one block. Decoded from the file among its
// values, or taken from the candidates of the dashboard that asked (texts of that dashboard's own
// block, which they would keep alive after it is replaced), they would otherwise keep pages and
// blocks resident for as long as the program runs.
// Answers where the paths went (the first and last character of the block), so that a write which
// added none leaves them there: the coordinator keeps the dates it holds when a refresh changed
// none, and those would keep a replaced block alive.
std::pair<std::uintptr_t, std::uintptr_t> lastUsedStorePack(QHash<QString, LastUsedRecord>& records)
{
    KeptTexts texts;
    KeptKeys<LastUsedRecord> keys(records, texts);
    for (auto& entry : keys.entries())
        texts.add(entry.second.volume);
    texts.pack();
    // The keys must be back in the hash before the loop below, which measures their addresses
    // there.
    keys.restore();
    // Starts as an empty range, lowest address above highest. With no records it stays so, and a
    // path added later counts as not packed.
    std::pair<std::uintptr_t, std::uintptr_t> block{UINTPTR_MAX, 0};
    for (auto it = records.keyBegin(); it != records.keyEnd(); ++it) {
        const auto from = reinterpret_cast<std::uintptr_t>(it->constData());
        block.first = std::min(block.first, from);
        // The end is exclusive and counted in bytes: a path of 10 characters covers 20.
        block.second = std::max(block.second, from + std::uintptr_t(it->size()) * sizeof(QChar));
    }
    return block;
}

// Whether every path is among those packed last.
bool lastUsedStorePacked(const QHash<QString, LastUsedRecord>& records, std::pair<std::uintptr_t, std::uintptr_t> block)
{
    // Compares addresses, not text: an equal path stored elsewhere is not packed. Removing records
    // leaves the answer true, and so does having none.
    return std::all_of(records.keyBegin(), records.keyEnd(), [&](const QString& path) {
        const auto from = reinterpret_cast<std::uintptr_t>(path.constData());
        return from >= block.first && from + std::uintptr_t(path.size()) * sizeof(QChar) <= block.second;
    });
}

} // namespace

// One refresh in progress, shared by the queue and the pool task that carries it. `candidates` is
// the full list, which pruning needs; `queue` holds the ones to ask and `next` the first not asked
// yet. `generation` is the clear count at the start. `changed` means a last-used date differs and
// is what callers are told; `dirty` means some record differs and the file must be written.
// `joiners` holds the callbacks, the starter's included.
struct LastUsedStore::Run {
    QList<LastUsedCandidate> candidates;
    bool prune = false;
    QList<LastUsedCandidate> queue;
    qsizetype next = 0;
    qint64 generation = 0;
    bool changed = false;
    bool dirty = false;
    QList<std::function<void(bool)>> joiners;
};

LastUsedStore::LastUsedStore(Options options, QObject* parent)
    : QObject(parent),
      m_options(std::move(options)),
      m_queue(std::make_unique<SerialQueue>(RuntimeEnvironment::identifierPrefix() + QStringLiteral(".lastused"))),
      m_mailbox(std::make_shared<Mailbox>(this))
{
    // With a batch of 0, ask() would not advance and the run would ask for nothing forever.
    m_options.batchSize = std::max(1, m_options.batchSize);
    if (!m_options.pause)
        m_options.pause = [](std::chrono::milliseconds span) { std::this_thread::sleep_for(span); };
    // One thread, so the provider gets one batch at a time.
    m_pool.setMaxThreadCount(1);
}

LastUsedStore::~LastUsedStore()
{
    // The order matters. The flag stops new queue work and the closed mailbox stops callbacks. The
    // first wait ends a question under way, but work already queued may start another while
    // draining, hence the second wait. After that no pool task can reach the queue, and it can go.
    // A run cut short here does not save its answers, since saving comes after its last batch.
    m_closing = true;
    m_mailbox->close();
    m_pool.waitForDone();
    m_queue->drain();
    m_pool.waitForDone();
    m_queue.reset();
}

QString LastUsedStore::standardPath()
{
    return RuntimeEnvironment::supportDirectory() + QStringLiteral("/last-used.plist");
}

LastUsedStore& LastUsedStore::shared()
{
    // Not deleted on purpose of lifetime: a plain static object would be destroyed at exit, and
    // its destructor would wait for a provider still at work.
    static LastUsedStore* store = new LastUsedStore(Options{
        .storePath = standardPath(),
        .provider = std::make_shared<AccessTimeProvider>(),
        .batchSize = AccessTimeProvider::batchSize,
    });
    return *store;
}

Instant LastUsedStore::now() const
{
    if (m_options.now)
        return m_options.now();
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - PropertyList::unixToReferenceOffset;
}

// The way onto the queue for public calls and pool answers alike. Once closing has begun the work
// is dropped, along with any callback it holds.
template <class F>
void LastUsedStore::onQueue(F work)
{
    if (!m_closing)
        m_queue->async(std::move(work));
}

// Loads the file on first need and must run on the queue. Callers may use it freely, as later
// calls return at once.
void LastUsedStore::firstRead()
{
    if (m_loaded)
        return;
    // Set before the reading, so a missing, oversized or unreadable file is not tried again. The
    // store then starts empty, and the next save replaces the file.
    m_loaded = true;
    if (!m_options.storePath)
        return;
    {
        // The limit is 256 MiB. The braces end the life of the file's bytes and the decoded value
        // before the texts are packed and freed memory is given back.
        const StoredFile::Contents file = StoredFile::read(*m_options.storePath, 256LL << 20);
        if (file.status != StoredFile::Status::Opened || file.tooLarge)
            return;
        auto decoded = decode(file.bytes);
        if (!decoded)
            return;
        m_records = std::move(*decoded);
    }
    m_packed = lastUsedStorePack(m_records);
    ProcessMemory::returnFreed();   // the file and what decoding it took
}

void LastUsedStore::knownDates(std::function<void(Dates)> done)
{
    onQueue([this, done = std::move(done)] {
        firstRead();
        Dates dates;
        // Records without a date, where the provider answered that it knows none, are left out.
        for (auto it = m_records.cbegin(); it != m_records.cend(); ++it)
            if (it->lastUsed)
                dates.insert(it.key(), *it->lastUsed);
        m_mailbox->post([done, dates] { done(dates); });
    });
}

void LastUsedStore::records(std::function<void(QHash<QString, LastUsedRecord>)> done)
{
    onQueue([this, done = std::move(done)] {
        firstRead();
        // The copy shares its data with m_records until one side changes, so later writes on the
        // queue do not show in what the caller holds.
        m_mailbox->post([done, records = m_records] { done(records); });
    });
}

void LastUsedStore::coverage(const QList<LastUsedCandidate>& candidates, std::function<void(int, int)> done)
{
    onQueue([this, candidates, done = std::move(done)] {
        firstRead();
        const Instant t = now();
        int checked = 0;
        for (const LastUsedCandidate& c : candidates) {
            const auto it = m_records.constFind(c.path);
            // The same test as in start(): the file's modification date agrees to within a second
            // and the answer is younger than recheckAfter. A record without a last-used date
            // counts as checked too.
            if (it != m_records.constEnd() && std::abs(it->modified - c.modified) < 1.0 && t - it->checkedAt < recheckAfter)
                ++checked;
        }
        m_mailbox->post([done, checked, total = int(candidates.size())] { done(checked, total); });
    });
}

void LastUsedStore::refresh(const QList<LastUsedCandidate>& candidates, bool prune, std::function<void()> done)
{
    refreshReporting(candidates, prune, [done = std::move(done)](bool) {
        if (done)
            done();
    });
}

void LastUsedStore::refreshReporting(const QList<LastUsedCandidate>& candidates, bool prune,
                                     std::function<void(bool)> done)
{
    onQueue([this, candidates, prune, done = std::move(done)] {
        // Joining also leaves out this call's `prune`. Its callback is told the result of the run
        // already under way.
        if (m_running) {
            m_running->joiners.append(done); // this call's own candidates are not asked
            return;
        }
        auto run = std::make_shared<Run>();
        run->candidates = candidates;
        run->prune = prune;
        run->joiners.append(done);
        // Set before start(), which may finish the run at once. Set afterwards, it would hold a
        // finished run, and later calls would join it and wait in vain.
        m_running = run;
        start(run);
    });
}

void LastUsedStore::start(const std::shared_ptr<Run>& run)
{
    firstRead();
    run->generation = m_cleared;
    const Instant t = now();
    QList<LastUsedCandidate> stale;
    QList<Instant> staleChecked;
    for (const LastUsedCandidate& c : std::as_const(run->candidates)) {
        const auto it = m_records.constFind(c.path);
        // New and modified files are queued without a limit; files that are merely due again are
        // collected apart and capped below.
        if (it == m_records.constEnd() || std::abs(it->modified - c.modified) >= 1.0) {
            run->queue.append(c);
        } else if (t - it->checkedAt >= recheckAfter) {
            stale.append(c);
            staleChecked.append(it->checkedAt);
        }
    }
    QList<qsizetype> order(stale.size());
    for (qsizetype i = 0; i < order.size(); ++i)
        order[i] = i;
    // Sorts indexes, because the check times sit in a parallel list. Times 30, 10, 20 give the
    // order 1, 2, 0, so the longest unchecked come first and staleLimit puts off the most recent
    // ones to a later refresh.
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return staleChecked[a] < staleChecked[b]; });
    for (qsizetype i = 0; i < std::min<qsizetype>(order.size(), staleLimit); ++i)
        run->queue.append(stale[order[i]]);

    if (run->queue.isEmpty()) {
        // With nothing to ask, pruning is still due, and the file is written if that removed
        // something. Callers are told false, as no date was changed.
        if (run->prune && prune(run->candidates))
            save();
        finish(run, false);
        return;
    }
    ask(run, false);
}

void LastUsedStore::ask(const std::shared_ptr<Run>& run, bool afterBreath)
{
    const qsizetype from = run->next;
    // With 70 queued and a batch of 32 the ranges are 0 to 32, 32 to 64 and 64 to 70, the end
    // exclusive.
    const qsizetype to = std::min<qsizetype>(run->queue.size(), from + m_options.batchSize);
    run->next = to;
    QStringList paths;
    paths.reserve(to - from);
    for (qsizetype i = from; i < to; ++i)
        paths.append(run->queue[i].path);
    // These are copied so that the pool task does not read m_options from its own thread; the
    // shared pointer also keeps the provider alive during the question.
    const std::shared_ptr<LastUsedProvider> provider = m_options.provider;
    const auto pause = m_options.pause;
    const std::chrono::milliseconds breath = m_options.breath;
    // The breath and the question happen on the pool: the store answers other calls meanwhile.
    m_pool.start([this, run, from, to, paths, provider, pause, breath, afterBreath] {
        if (afterBreath)
            pause(breath);
        LastUsedProvider::Answers answers = provider ? provider->lastUsed(paths) : LastUsedProvider::Answers{};
        // The answers go back to the queue, since the pool thread must not touch m_records.
        onQueue([this, run, from, to, answers = std::move(answers)] { answered(run, from, to, answers); });
    });
}

void LastUsedStore::answered(const std::shared_ptr<Run>& run, qsizetype from, qsizetype to,
                             const LastUsedProvider::Answers& answers)
{
    if (m_cleared != run->generation) {
        finish(run, false); // cleared meanwhile: the answer is dropped, nothing pruned or saved
        return;
    }
    const Instant stamp = now();
    for (qsizetype i = from; i < to; ++i) {
        const LastUsedCandidate& c = run->queue[i];
        const auto answer = answers.constFind(c.path);
        // No answer at all differs from the answer "no date": the old record stays as it is, and
        // the file remains due for a later refresh.
        if (answer == answers.constEnd())
            continue;
        const LastUsedRecord fresh{c.volume, c.modified, *answer, stamp};
        const auto it = m_records.constFind(c.path);
        const std::optional<Instant> before = it == m_records.constEnd() ? std::nullopt : it->lastUsed;
        // A file asked for the first time and found to have no date is not a change for callers,
        // though its new record still makes the run dirty.
        if (before != *answer)
            run->changed = true;
        if (it == m_records.constEnd() || !(*it == fresh)) {
            // For a known path this replaces the value and keeps the key's text where it was
            // packed, so save() need not pack again.
            m_records.insert(c.path, fresh);
            run->dirty = true;
        }
    }
    if (run->next < run->queue.size()) {
        ask(run, true);
        return;
    }
    // Pruning waits for the last batch, so that one write covers both the answers and the
    // removals.
    const bool pruned = run->prune && prune(run->candidates);
    if (pruned || run->dirty)
        save();
    finish(run, run->changed);
}

void LastUsedStore::finish(const std::shared_ptr<Run>& run, bool changed)
{
    // After a clear() a newer run may already be in place, and the old one finishing late must not
    // remove it.
    if (m_running == run)
        m_running.reset();
    for (const auto& done : std::as_const(run->joiners))
        if (done)
            m_mailbox->post([done, changed] { done(changed); });
    run->joiners.clear();
}

// Drops records on the volumes the candidates name, and no others, so those of a volume absent
// from the list survive. Keeping /a on V1 removes /b on V1 but leaves /c on V2. An empty list
// names no volume and removes nothing.
bool LastUsedStore::prune(const QList<LastUsedCandidate>& keeping)
{
    firstRead();
    QSet<QString> volumes;
    QSet<QString> paths;
    for (const LastUsedCandidate& c : keeping) {
        volumes.insert(c.volume);
        paths.insert(c.path);
    }
    if (volumes.isEmpty())
        return false;
    const qsizetype before = m_records.size();
    m_records.removeIf([&](const auto& entry) {
        return volumes.contains(entry.value().volume) && !paths.contains(entry.key());
    });
    return m_records.size() < before;
}

void LastUsedStore::clear(std::function<void()> done)
{
    onQueue([this, done = std::move(done)] {
        m_loaded = true; // a file not read yet is not read any more
        m_records.clear();
        // A count rather than a flag: a run started after this takes the new number and goes on,
        // while the older one sees a mismatch and still calls its joiners, with false.
        m_cleared += 1;
        m_running.reset(); // its run stops at its next answer
        if (m_options.storePath) {
            const QByteArray native = NativePath::encode(*m_options.storePath);
            struct stat st {};
            if (::lstat(native.constData(), &st) == 0 && !S_ISDIR(st.st_mode))
                ::unlink(native.constData()); // a link goes itself, never its target
        }
        if (done)
            m_mailbox->post(done);
    });
}

void LastUsedStore::save()
{
    if (!m_options.storePath)
        return;
    const QString& path = *m_options.storePath;
    // Packing moves every text, so it is done just when a path lies outside the block, which means
    // one was added since.
    if (!lastUsedStorePacked(m_records, m_packed))
        m_packed = lastUsedStorePack(m_records);
    OwnFileWriter::writeFile(path, encode(m_records));
    ProcessMemory::returnFreed();   // the encoding's values and bytes
}

QByteArray LastUsedStore::encode(const QHash<QString, LastUsedRecord>& records)
{
    QVariantMap root;
    for (auto it = records.cbegin(); it != records.cend(); ++it) {
        QVariantMap record;
        record.insert(QStringLiteral("volume"), it->volume);
        record.insert(QStringLiteral("modified"), lastUsedStoreDate(it->modified));
        // Leaving the key out is how the file says "asked, but no date"; decode() turns its
        // absence back into an empty optional.
        if (it->lastUsed)
            record.insert(QStringLiteral("lastUsed"), lastUsedStoreDate(*it->lastUsed));
        record.insert(QStringLiteral("checkedAt"), lastUsedStoreDate(it->checkedAt));
        root.insert(it.key(), record);
    }
    return PropertyList::encode(root);
}

// Takes the whole file or nothing: one malformed record gives nullopt, whereas an empty dictionary
// is a valid store without records.
std::optional<QHash<QString, LastUsedRecord>> LastUsedStore::decode(const QByteArray& bytes)
{
    const QVariant root = PropertyList::decode(bytes);
    if (root.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    QHash<QString, LastUsedRecord> out;
    const QVariantMap map = root.toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it->typeId() != QMetaType::QVariantMap)
            return std::nullopt;
        const QVariantMap r = it->toMap();
        // Gives nullopt for a missing key and for a value of the wrong type. The contains() checks
        // below tell the two apart, so that an optional date may be absent but not malformed.
        const auto date = [&](const char* key) -> std::optional<Instant> {
            const QVariant v = r.value(QLatin1String(key));
            if (v.typeId() != QMetaType::QDateTime)
                return std::nullopt;
            return lastUsedStoreInstant(v.toDateTime());
        };
        const QVariant volume = r.value(QStringLiteral("volume"));
        // A missing volume is accepted and becomes an empty string.
        if (volume.isValid() && volume.typeId() != QMetaType::QString)
            return std::nullopt;
        const std::optional<Instant> modified = date("modified");
        if (!modified)
            return std::nullopt; // a record that cannot be read makes the whole file unreadable
        if (r.contains(QStringLiteral("lastUsed")) && !date("lastUsed"))
            return std::nullopt;
        if (r.contains(QStringLiteral("checkedAt")) && !date("checkedAt"))
            return std::nullopt;
        LastUsedRecord record;
        record.volume = volume.toString();
        record.modified = *modified;
        record.lastUsed = date("lastUsed");
        // Without a check time the record counts as long overdue, so a refresh that includes the
        // file asks about it again.
        record.checkedAt = date("checkedAt").value_or(distantPast);
        out.insert(it.key(), record);
    }
    return out;
}

} // namespace qm

#include "moc_LastUsedStore.cpp"
