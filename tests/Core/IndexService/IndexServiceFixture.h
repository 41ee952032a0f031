/*
 * Supplies index options whose environment callbacks read and write one in-memory FakeWorld, so a
 * test steers capacity readings, history and the indexing switch by changing fields while the
 * index runs. options() wires the callbacks, makeTree() writes the files to be scanned, and
 * folderBytes() reads a folder's total back from a snapshot. The callbacks keep a pointer to the
 * FakeWorld, so it must outlive every index built from its options.
 */
#pragma once

// A storage index over a fixture tree in the test's sandbox, with fake volumes and history.

#include "Core/IndexService/StorageIndex.h"
#include "support/TestSupport.h"

#include <QDir>

#include <atomic>
#include <memory>
#include <mutex>

namespace qmtest {

struct FakeWorld {
    std::atomic<bool> indexing{true};
    std::atomic<bool> settled{true};
    std::mutex mutex;
    QHash<QString, qm::VolumeReader::Reading> readings;   // what the next capacity read gives
    std::atomic<int> reads{0};
    qint64 clearCount = 0;
    QHash<QString, qint64> lastDay;
    struct Row {
        qm::HistoryStore::Reading reading;
        qint64 today = 0;
    };
    QList<Row> rows;

    static qm::VolumeIdentity boot()
    {
        return qm::VolumeIdentity{QStringLiteral("boot-uuid"), QStringLiteral("Disk"), QStringLiteral("/"), true, true};
    }

    void setBootReading(qint64 total, qint64 free)
    {
        std::lock_guard lock(mutex);
        // Replaces any earlier reading for the boot volume; the next readVolumes call that asks
        // for its id returns this one.
        readings.insert(boot().id, qm::VolumeReader::Reading{qm::VolumeInfo{QStringLiteral("Disk"), total, free}, free, 0});
    }

    qm::StorageIndex::Options options(const QString& tree, const QString& store)
    {
        qm::StorageIndex::Options o;
        o.storeFile = store;
        o.home = tree;
        o.roots = QList<qm::IndexRoot>{qm::IndexRoot{tree, boot(), false}};
        o.timing.launchDelay = std::chrono::milliseconds(100);
        auto& env = o.environment;
        env.indexingEnabled = [this] { return indexing.load(); };
        env.indexExternalVolumes = [] { return true; };
        env.rescanIntervalHours = [] { return 6; };
        env.bootVolume = [] { return boot(); };
        env.readVolumes = [this](const QList<qm::VolumeReader::Target>& targets, const auto&) {
            std::lock_guard lock(mutex);
            QHash<QString, qm::VolumeReader::Reading> out;
            for (const auto& t : targets) {
                // A volume without a reading is left out of the result instead of being reported
                // with zero capacity.
                if (readings.contains(t.id))
                    out.insert(t.id, readings.value(t.id));
            }
            ++reads;
            return out;
        };
        env.historyClearCount = [this] { return clearCount; };
        env.historyLastDay = [this](const QString& key) -> std::optional<qint64> {
            // value() would give 0 for a missing key, which could not be told from a recorded day
            // 0.
            if (!lastDay.contains(key))
                return std::nullopt;
            return lastDay.value(key);
        };
        env.recordReading = [this](const qm::HistoryStore::Reading& r, qint64 today, qm::Instant) {
            rows.append({r, today});
            // Later historyLastDay calls for this volume now return today, while rows keeps each
            // recording.
            lastDay.insert(r.volume, today);
        };
        env.indexSettled = [this](const qm::StorageSnapshot& s, const qm::VolumeIdentity&) { return settled.load() && s.isFinished(); };
        return o;
    }
};

// A small tree: a few folders with files, one folder four levels down.
inline QString makeTree()
{
    // The folder totals are 5000 bytes for photos, 5700 for deep and 9000 for music; tests add to
    // these, so changing a size breaks their sums.
    const QString root = makeTempDir(QStringLiteral("tree"));
    writeFile(root + "/notes.txt", QByteArray(100, 'n'));
    writeFile(root + "/photos/one.jpg", QByteArray(2000, 'p'));
    writeFile(root + "/photos/two.png", QByteArray(3000, 'p'));
    writeFile(root + "/work/a/b/deep/report.pdf", QByteArray(5000, 'r'));
    writeFile(root + "/work/a/b/deep/data.csv", QByteArray(700, 'c'));
    writeFile(root + "/music/song.mp3", QByteArray(9000, 'm'));
    return root;
}

inline qint64 folderBytes(const qm::StorageSnapshot& s, const QString& folder)
{
    // -1 means the folder has no record, as opposed to a recorded folder of 0 bytes.
    const auto it = s.directories.constFind(folder);
    return it == s.directories.cend() ? -1 : it->totalBytes();
}

} // namespace qmtest
