#pragma once

// The storage index's file and its change journal: loads them off the main thread; keeps each change
// (at once when the last save is old, else after a quiet spell) as an entry appended to the journal
// holding only the folders it touched; folds the journal into the file (the whole index written
// again) when a change's folders are unknown (a scan's result), when the journal has grown large,
// and at a quiet moment; at quit appends only the changes not yet kept, never waiting for a fold
// (one under way is stopped: the file and journal still hold all it would have written). Writes run
// in order on the store's own serial writer; a clear makes every earlier queued write skip. Called
// on the main thread; `saved` is delivered there. A failed write keeps the old file and is logged
// once; an undecodable file is set aside by the load, and one that could not be moved blocks every
// write, so it is never overwritten.

#include "Core/Index/IndexJournal.h"
#include "Core/Index/IndexRecords.h"
#include "Core/IndexService/IndexTiming.h"
#include "Core/Time/WallClock.h"
#include "Platform/Mailbox.h"

#include <QObject>
#include <QSet>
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
    // folder rules, moving the file lists out of the heap, the totals, and the wait for the owner's
    // thread.
    struct LoadSteps {
        double read = 0;
        double rules = 0;
        double lists = 0;
        double totals = 0;
        double handOff = 0;
    };

    struct Loaded {
        std::optional<StorageSnapshot> snapshot;   // none: no file, or one that could not be read
        bool blocked = false;                      // an undecodable file that could not be set aside
        IndexJournal::Replay journal;              // what became of the journal beside the file
        std::optional<IndexJournal::FileIdentity> base;   // the file read
        bool journalUsable = true;
        bool diverged = false;                     // the folder rules changed records as they were read
        LoadSteps steps;
        Clock::time_point posted;                  // when the result left the loading thread
    };

    // `owner` holds the timers and receives the deliveries. The journal is folded into the file
    // once no change came for `foldQuiet`.
    IndexStore(QObject* owner, QString file, Millis saveDebounce, Millis saveImmediately, Millis foldQuiet,
               std::weak_ptr<Mailbox> mailbox, std::function<void()> saved);
    ~IndexStore();   // lands every queued write

    const QString& file() const { return m_file; }
    qint64 sizeOnDisk() const;

    // Reads and decodes the file on `pool`: the stored roots of other volumes follow `bootRoots`,
    // marked unmounted; the totals are rebuilt. `done` gets the result on the owner's thread; the
    // memory the load freed is handed back to the system meanwhile.
    void load(QThreadPool& pool, QList<IndexRoot> bootRoots, QString bootId, WallClock wall,
              std::function<void(Loaded)> done);
    // The load's outcome (its snapshot already taken): when `adopted` was read the file and journal
    // hold `revision` (a later flush of an untouched unfinished index is skipped); a blocked file is
    // never written.
    void loaded(quint64 revision, const Loaded& loaded, const StorageSnapshot* adopted);

    // Keeps `snapshot` (a finished one only) at once or after the debounce. `touched`: the folders
    // whose records changed (added, changed or removed) since the last call; none: unknown, the
    // whole index is written. An empty list is a change of the snapshot's other fields only.
    void schedule(const StorageSnapshot& snapshot, quint64 revision, std::optional<QStringList> touched);
    // Records a change without writing it now (it goes with the next write, or at quit).
    void note(std::optional<QStringList> touched);
    bool isPending() const;
    // Quit: keeps `snapshot` unless the file and journal already hold it, or it is an unfinished
    // index nobody changed since the load: the changes not yet kept go to the journal, and only a
    // change whose folders are unknown writes the whole file.
    void flush(const StorageSnapshot& snapshot, quint64 revision, bool indexLoaded);
    // Quit is coming: a fold under way (of what the file and journal already hold) stops, so that
    // draining the writer never waits for a whole save.
    void stopFolds() { m_stopFolds->store(true); }
    // How many bytes the journal holds (0 when there is none).
    qint64 journalSize() const;
    // Drops every pending save and removes the file once the earlier writes have run.
    void clear(quint64 revision);
    void drain();

    struct Disk;   // what the writer knows of the disk (internal)

private:
    void write();
    void queueFold(const StorageSnapshot& snapshot, quint64 revision, bool carriesChanges);
    void forgetPending();

    QString m_file;
    QString m_journal;
    Millis m_saveDebounce;
    Millis m_saveImmediately;
    Millis m_foldQuiet;
    std::weak_ptr<Mailbox> m_mailbox;
    std::function<void()> m_saved;
    bool m_blocked = false;
    quint64 m_loadedRevision = 0;
    std::shared_ptr<std::atomic<quint64>> m_savedRevision = std::make_shared<std::atomic<quint64>>(0);
    QTimer* m_saveTask = nullptr;
    QTimer* m_quietTask = nullptr;
    // The latest snapshot handed over (it shares its table with the index's) and what changed in it
    // since the last write was queued.
    std::optional<std::pair<StorageSnapshot, quint64>> m_latest;
    QSet<QString> m_touched;
    bool m_whole = false;
    bool m_changed = false;
    qint64 m_appendedSinceFold = 0;   // bytes queued for the journal since the last fold
    std::shared_ptr<Disk> m_disk;
    std::shared_ptr<std::atomic<bool>> m_stopFolds = std::make_shared<std::atomic<bool>>(false);
    std::optional<Clock::time_point> m_lastSaved;
    std::unique_ptr<SerialWriter> m_writer;
    std::shared_ptr<WriteEpoch> m_epoch;
    std::shared_ptr<std::atomic<bool>> m_failing = std::make_shared<std::atomic<bool>>(false);
};

} // namespace qm
