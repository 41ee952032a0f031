#pragma once

#include "Core/Sources/LastUsedSource.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace qm {

class Mailbox;
class SerialQueue;

// Where last-used dates come from: one answer per path asked (a date, or none when the file has no
// usable one). Called on a pool thread, never on the store's own queue; must be usable from any
// thread and touch nothing of the store.
class LastUsedProvider {
public:
    using Answers = QHash<QString, std::optional<Instant>>;
    virtual ~LastUsedProvider() = default;
    virtual Answers lastUsed(const QStringList& paths) = 0;
};

// The stored answer for one path.
struct LastUsedRecord {
    QString volume;
    Instant modified = distantPast;
    std::optional<Instant> lastUsed;
    Instant checkedAt = distantPast;
    bool operator==(const LastUsedRecord&) const = default;
};

// The last-used dates of the dashboard's large files, kept in "last-used.plist" in the support
// folder between launches. A refresh asks the provider about new and changed files first (in the
// caller's order), then re-asks at most 400 answers a week old or older (oldest first); an answer
// younger than a week for an unchanged file is never asked again. Questions go in batches (200
// paths, or the provider's own size: the program's access-time provider takes 2,500) with a short
// breath between them; the file is written once, at the end of a refresh.
//
// Threads: every operation runs on the store's own serial queue, one at a time; the provider runs
// on a pool thread, and the queue is free while it works and during the breaths, so a clear or a
// coverage question is answered between batches. Callbacks run on the thread that made the store
// (the main thread). A refresh asked while one runs joins it. clear() stops a running refresh at
// its next answer, which is then dropped.
//
// Failure: a missing, unreadable or undecodable file starts the store empty and is replaced at the
// next save (never set aside); a link, FIFO or folder in the file's place is never read through,
// and a write or delete removes a link itself, never its target. Write errors are ignored: the
// records stay in memory and go out with the next save.
class LastUsedStore : public QObject, public LastUsedSource {
    Q_OBJECT
public:
    struct Options {
        std::optional<QString> storePath; // none: memory only
        std::shared_ptr<LastUsedProvider> provider;
        int batchSize = 200;
        std::chrono::milliseconds breath{100};
        std::function<Instant()> now;                            // unset: the wall clock
        std::function<void(std::chrono::milliseconds)> pause;    // unset: sleeps on the pool thread
    };

    static constexpr double recheckAfter = 604'800; // seconds: a week
    static constexpr int staleLimit = 400;          // re-asked answers per refresh

    explicit LastUsedStore(Options options, QObject* parent = nullptr);
    ~LastUsedStore() override;

    // The program's store: "last-used.plist" in the support folder, dates from access times.
    static LastUsedStore& shared();
    static QString standardPath();

    void knownDates(std::function<void(Dates)> done) override;
    void refresh(const QList<LastUsedCandidate>& candidates, bool prune, std::function<void()> done) override;
    void coverage(const QList<LastUsedCandidate>& candidates, std::function<void(int checked, int total)> done) override;
    void clear(std::function<void()> done) override;

    // As refresh(), with whether any answered file's last-used date appeared, went or changed.
    void refreshReporting(const QList<LastUsedCandidate>& candidates, bool prune, std::function<void(bool changed)> done);
    // Every record, for the settings' view of what is kept (and for tests).
    void records(std::function<void(QHash<QString, LastUsedRecord>)> done);

    // The file's form: path -> { volume, modified, lastUsed (only with a date), checkedAt }.
    static QByteArray encode(const QHash<QString, LastUsedRecord>& records);
    static std::optional<QHash<QString, LastUsedRecord>> decode(const QByteArray& bytes);

private:
    struct Run;
    void firstRead();
    void start(const std::shared_ptr<Run>& run);
    void ask(const std::shared_ptr<Run>& run, bool afterBreath);
    void answered(const std::shared_ptr<Run>& run, qsizetype from, qsizetype to, const LastUsedProvider::Answers& answers);
    void finish(const std::shared_ptr<Run>& run, bool changed);
    bool prune(const QList<LastUsedCandidate>& keeping);
    void save();
    Instant now() const;
    template <class F>
    void onQueue(F work);

    Options m_options;
    std::unique_ptr<SerialQueue> m_queue;
    QThreadPool m_pool;
    std::shared_ptr<Mailbox> m_mailbox;
    std::atomic<bool> m_closing{false};

    // Owned by the queue.
    QHash<QString, LastUsedRecord> m_records;
    bool m_loaded = false;
    std::shared_ptr<Run> m_running;
    qint64 m_cleared = 0;
    std::pair<std::uintptr_t, std::uintptr_t> m_packed{0, 0};   // where the paths were packed last
};

} // namespace qm
