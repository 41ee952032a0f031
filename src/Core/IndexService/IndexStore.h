#pragma once

// The storage index's file: loads it off the main thread, saves the working snapshot (at once when
// the last save is old, else after a quiet spell), flushes at quit and removes the file when the
// index is cleared. Saves run in order on the store's own serial writer; a clear makes every earlier
// queued save skip. Called on the main thread; `saved` is delivered there. A failed save keeps the
// old file and is logged once; an undecodable file is set aside by the load, and one that could not
// be moved blocks every write, so it is never overwritten.

#include "Core/Index/IndexRecords.h"
#include "Core/IndexService/IndexTiming.h"
#include "Core/Time/WallClock.h"
#include "Platform/Mailbox.h"

#include <QObject>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace qm {

class SerialWriter;
class WriteEpoch;

class IndexStore {
public:
    using Clock = IndexTiming::Clock;
    using Millis = IndexTiming::Millis;

    // How long each step of a load took, in seconds: reading and decoding the file, applying the
    // folder rules, the totals, and the wait for the owner's thread.
    struct LoadSteps {
        double read = 0;
        double rules = 0;
        double totals = 0;
        double handOff = 0;
    };

    struct Loaded {
        std::optional<StorageSnapshot> snapshot;   // none: no file, or one that could not be read
        bool blocked = false;                      // an undecodable file that could not be set aside
        LoadSteps steps;
        Clock::time_point posted;                  // when the result left the loading thread
    };

    // `owner` holds the debounce timer and receives the deliveries.
    IndexStore(QObject* owner, QString file, Millis saveDebounce, Millis saveImmediately,
               std::weak_ptr<Mailbox> mailbox, std::function<void()> saved);
    ~IndexStore();   // lands every queued write

    const QString& file() const { return m_file; }
    qint64 sizeOnDisk() const;

    // Reads and decodes the file on `pool`: the stored roots of other volumes follow `bootRoots`,
    // marked unmounted; the totals are rebuilt. `done` gets the result on the owner's thread; the
    // memory the load freed is handed back to the system meanwhile.
    void load(QThreadPool& pool, QList<IndexRoot> bootRoots, QString bootId, WallClock wall,
              std::function<void(Loaded)> done);
    // The load's outcome: when a snapshot was read the file holds `revision` (a later flush of an
    // untouched unfinished index is skipped); a blocked file is never written.
    void loaded(quint64 revision, bool read, bool blocked);

    // Saves `snapshot` (a finished one only) at once or after the debounce.
    void schedule(const StorageSnapshot& snapshot, quint64 revision);
    bool isPending() const;
    // Quit: writes `snapshot` at once unless the file already holds it, or it is an unfinished index
    // nobody changed since the load.
    void flush(const StorageSnapshot& snapshot, quint64 revision, bool indexLoaded);
    // Drops every pending save and removes the file once the earlier writes have run.
    void clear(quint64 revision);
    void drain();

private:
    void write(const StorageSnapshot& snapshot, quint64 revision);

    QString m_file;
    Millis m_saveDebounce;
    Millis m_saveImmediately;
    std::weak_ptr<Mailbox> m_mailbox;
    std::function<void()> m_saved;
    bool m_blocked = false;
    quint64 m_loadedRevision = 0;
    std::shared_ptr<std::atomic<quint64>> m_savedRevision = std::make_shared<std::atomic<quint64>>(0);
    QTimer* m_saveTask = nullptr;
    std::optional<std::pair<StorageSnapshot, quint64>> m_saveCopy;
    std::optional<Clock::time_point> m_lastSaved;
    std::unique_ptr<SerialWriter> m_writer;
    std::shared_ptr<WriteEpoch> m_epoch;
    std::shared_ptr<std::atomic<bool>> m_failing = std::make_shared<std::atomic<bool>>(false);
};

} // namespace qm
