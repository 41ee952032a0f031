// Burst detection, growing-fastest figures and the history files on a synthetic index: N folders
// (100,000 by default, or the first argument) in a tree of fan-out 8, each with 30 days of arrival
// slots and a year of per-day change tallies, and a few bursts. Prints wall time and peak memory.
#include "Core/History/BulkEventDetector.h"
#include "Core/History/GrowingFastestBuilder.h"
#include "Core/History/HistoryStore.h"
#include "Core/Time/DayIndex.h"
#include "support/BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdlib>

using namespace qm;

// Times the history code in two phases over data made up in memory. The first fills a snapshot,
// detects bursts from it directly and again through a ready folder table, then hands that table
// and the first run's events to the growing-fastest build. The second makes rows of readings,
// encodes them, decodes the resulting bytes and asks a store made from the decoded rows for its
// curves. The snapshot has to be complete before the table is built from it.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    const qint64 today = DayIndex::index(QDateTime::currentDateTimeUtc());
    // Slots are 600 seconds long, the same length that is passed to the detector below.
    const qint64 lastSlot = qint64(DayIndex::referenceSeconds(QDateTime::currentDateTimeUtc()) / 600);

    StorageSnapshot snapshot;
    IndexRoot root;
    root.path = QStringLiteral("/home/u");
    root.volume = VolumeIdentity{QStringLiteral("boot"), QStringLiteral("Disk"), QStringLiteral("/"), true, true};
    snapshot.roots = {root};
    QStringList paths{root.path};
    paths.reserve(count);
    // The parent's index is always lower than i, so its path is already in the list: folders 1 to
    // 8 go under the root, and folder 9 under (9 - 1) / 8 = 1.
    for (int i = 1; i < count; ++i)
        paths.append(paths[(i - 1) / 8] + QStringLiteral("/d%1").arg(i));
    // A fixed seed repeats the same sequence of draws on each run with the same C library, so
    // timings can be compared.
    std::srand(7);
    for (int i = 0; i < count; ++i) {
        DirectoryAggregate& a = snapshot.directories[paths[i]];
        for (int k = 0; k < 6; ++k) {
            // 4320 slots of 600 seconds make 30 days.
            const qint64 slot = lastSlot - std::rand() % 4320;
            a.arrivalsBySlot[slot] += 1 + std::rand() % 3;
            a.arrivalBytesBySlot[slot] += 100000;
            const qint64 day = today - std::rand() % 365;
            // The three tallies share one day key, and every touch is also counted as an arrival.
            a.bytesTouchedByDay[day] += 1000000;
            a.touchedByDay[day] += 1;
            a.arrivedTouchByDay[day] += 1;
        }
    }
    // Ten bursts of 3,000 files in single folders.
    for (int b = 0; b < 10; ++b) {
        DirectoryAggregate& a = snapshot.directories[paths[(b * 7919) % count]];
        // Bursts lie 300 slots (50 hours) apart, so the last, 2700 slots back, is 18.75 days old
        // and within the 30 days. Adding keeps any arrivals already drawn for that slot.
        a.arrivalsBySlot[lastSlot - b * 300] += 3000;
        // The LL suffix matters: 3,000,000,000 does not fit a 32-bit int.
        a.arrivalBytesBySlot[lastSlot - b * 300] += 3000LL * 1000000;
    }
    qmbench::report(QStringLiteral("folders"), count, {});
    qmbench::report(QStringLiteral("peak RSS after fixture"), double(qmbench::peakRssBytes()) / 1e6, "MB");

    QElapsedTimer timer;
    timer.start();
    const QList<BulkEvent> events = BulkEventDetector::detect(snapshot, snapshot.roots, 2000, 600);
    qmbench::report(QStringLiteral("burst detection with its own table"), timer.nsecsElapsed() / 1e6, "ms");
    qmbench::report(QStringLiteral("bursts found"), events.size(), {});

    timer.restart();
    const DirectoryTable table(snapshot.directories);
    qmbench::report(QStringLiteral("folder table"), timer.nsecsElapsed() / 1e6, "ms");
    timer.restart();
    // The result is dropped because only the time counts; the table's own cost was reported just
    // before.
    BulkEventDetector::detect(table, snapshot.roots, 2000, 600);
    qmbench::report(QStringLiteral("burst detection on a shared table"), timer.nsecsElapsed() / 1e6, "ms");
    timer.restart();
    const auto figures = GrowingFastestBuilder::build(table, root.path, events, today, {});
    qmbench::report(QStringLiteral("growing fastest, four ranges"), timer.nsecsElapsed() / 1e6, "ms");
    qmbench::report(QStringLiteral("year entries"), figures[DashRange::year].entries.size(), {});

    // Ten years of daily readings of three volumes.
    QList<StorageDay> rows;
    // Both ends are included: 3651 days of three volumes give 10,953 rows.
    for (qint64 d = today - 3650; d <= today; ++d) {
        for (const char* volume : {"", "disk-a", "disk-b"}) {
            StorageDay row;
            row.dayIndex = d;
            row.volume = QString::fromLatin1(volume);
            row.volumeUsed = 100000000000 + d * 1000;
            row.indexedFiles = 1000000;
            row.byKind = {{"video", d}, {"image", d}, {"document", d}, {"other", d}};
            row.kindCounts = row.byKind;
            row.indexVersion = 8;
            row.reading = ReadingKind::daily;
            rows.append(row);
        }
    }
    timer.restart();
    const QByteArray encoded = HistoryStore::encodeRows(rows);
    qmbench::report(QStringLiteral("readings encoded"), rows.size(), {});
    qmbench::report(QStringLiteral("readings file"), encoded.size() / 1e6, "MB");
    qmbench::report(QStringLiteral("encode readings"), timer.nsecsElapsed() / 1e6, "ms");
    timer.restart();
    const auto decoded = HistoryStore::decodeRows(encoded);
    qmbench::report(QStringLiteral("decode readings"), timer.nsecsElapsed() / 1e6, "ms");
    // If decoding gives no value, the store starts with an empty list. It is made before the timer
    // restarts, so its construction is not counted in the curves' time.
    HistoryStore store(decoded.value_or(QList<StorageDay>{}));
    timer.restart();
    for (qint64 window : {7, 30, 90, 365})
        store.curve(window, {}, today);
    qmbench::report(QStringLiteral("four curves"), timer.nsecsElapsed() / 1e6, "ms");
    // This is the process's high-water mark, so it includes the fixture and memory already freed.
    qmbench::report(QStringLiteral("peak RSS"), double(qmbench::peakRssBytes()) / 1e6, "MB");
    return 0;
}
