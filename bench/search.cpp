// Times the palette's file-name search over the index's name table on a tree made by bench_treegen:
// the table's own walk, and the storage index's walk alone and feeding the table (the disk read once
// for both), its memory (the heap before it is saved, then with its store a mapping once saved or
// read back, and the resident memory a search leaves), its cache written and read back, and for five
// fragments (rare to common) our time to the 30 hits (from the mapped store while typing, from it
// after a pause, its pages let go, and from a table still in the heap) beside plocate (its database built from the same tree by `updatedb -U`, asked for 30
// case-insensitive matches) and `find -iname`, in the same run.
//
//   bench_search <tree> [rounds=5] [--ours-only]   (--ours-only: our searches alone, without the peers)

#include "Core/Index/NameTable.h"
#include "Core/Index/StorageScanner.h"
#include "support/BenchSupport.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_search <tree made by bench_treegen> [rounds=5]\n");
        return 2;
    }
    const QString tree = QFileInfo(QString::fromLocal8Bit(argv[1])).canonicalFilePath();
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const bool oursOnly = argc > 3 && qstrcmp(argv[3], "--ours-only") == 0;
    if (tree.isEmpty() || !QFileInfo(tree).isDir()) {
        std::fprintf(stderr, "no such folder: %s (make one with bench_treegen)\n", argv[1]);
        return 2;
    }
    std::printf("tree: %s, load %s\n", qPrintable(tree), qPrintable(qmbench::loadAverage()));

    const qint64 rssBefore = qmbench::rssBytes();
    qm::NameTable table;
    QElapsedTimer clock;
    clock.start();
    if (!table.build({tree})) {
        std::fprintf(stderr, "walk failed\n");
        return 1;
    }
    qmbench::report("table walk", clock.nsecsElapsed() / 1e9, "s");
    qmbench::report("names", double(table.count()), "");
    qmbench::report("table memory", table.memoryBytes() / 1048576.0, "MiB");
    qmbench::report("table memory per million names", table.memoryBytes() / 1048576.0 * 1e6 / std::max<qint64>(1, table.count()), "MiB");
    qmbench::report("process growth while walking", (qmbench::rssBytes() - rssBefore) / 1048576.0, "MiB");

    // The index's walk alone, then with the table fed from it: what feeding costs the walk.
    {
        const qm::VolumeIdentity volume{"/", "File System", "/", true, true};
        const QList<qm::IndexRoot> roots{qm::IndexRoot{tree, volume, false}};
        qm::ScanContext context(qm::IndexScope::Configuration({}, {}, false, QDir::homePath()), {}, roots, {},
                                QStringList{}, qm::LocalClock::around(QDateTime::currentDateTimeUtc()));
        const auto scanOnce = [&] {
            clock.restart();
            qm::StorageScanner::scan(roots, std::nullopt, nullptr, false, context, {});
            return clock.nsecsElapsed() / 1e9;
        };
        qmbench::report("index walk alone", scanOnce(), "s");
        qm::NameTable::Feed feed({tree}, {});
        context.folderNames = [&feed](const QString& folder, const std::vector<qm::ListedName>& names) {
            feed.folderRead(folder, names);
        };
        qmbench::report("index walk feeding the table", scanOnce(), "s");
        qm::NameTable fed;
        clock.restart();
        fed.adopt(feed);
        qmbench::report("fed table taken (ordered by age)", clock.nsecsElapsed() / 1e6, "ms");
        qmbench::report("names fed", double(fed.count()), "");
    }

    QTemporaryDir scratch;
    const QString cache = scratch.path() + "/file-names.cache";
    clock.restart();
    table.save(cache, 1);
    qmbench::report("cache write", clock.nsecsElapsed() / 1e6, "ms");
    qmbench::report("cache size", QFileInfo(cache).size() / 1048576.0, "MiB");
    qmbench::report(table.isMapped() ? "table heap once saved (store mapped)" : "table heap once saved (store NOT mapped)",
                    table.memoryBytes() / 1048576.0, "MiB");
    qm::NameTable loaded;
    clock.restart();
    const bool read = loaded.load(cache, 1);
    qmbench::report(read ? "cache read" : "cache read FAILED", clock.nsecsElapsed() / 1e6, "ms");
    qmbench::report(loaded.isMapped() ? "read back: heap (store mapped)" : "read back: heap (store NOT mapped)",
                    loaded.memoryBytes() / 1048576.0, "MiB");
    {
        const qint64 before = qmbench::rssBytes();
        loaded.query("nothing-like-this-name");   // reads every name
        qmbench::report("resident after a search of every name, less before", (qmbench::rssBytes() - before) / 1048576.0, "MiB");
    }
    // The same names kept in the heap, to time the search from both in the same turns; the mapped
    // store's pages kept between searches, as the program keeps them while the user types.
    qm::NameTable inHeap;
    inHeap.build({tree});
    table.setSearched([] {});

    const QString updatedb = QStandardPaths::findExecutable("updatedb");
    const QString plocate = QStandardPaths::findExecutable("plocate");
    const QString db = scratch.path() + "/plocate.db";
    bool haveDb = false;
    if (!oursOnly && !updatedb.isEmpty() && !plocate.isEmpty()) {
        const auto seconds = qmbench::timeCommand(updatedb, {"-l", "0", "-U", tree, "-o", db});
        haveDb = seconds.has_value();
        if (seconds)
            qmbench::report("plocate: updatedb -U", *seconds, "s");
    } else if (!oursOnly) {
        std::printf("plocate: not installed (scripts/install-deps.sh installs it)\n");
    }

    // Rare to common: one file, about ten, about seventy, one in sixteen, one in six.
    const QStringList fragments = {"987654", "12345", "budget99", "report", "jpg"};
    for (const QString& fragment : fragments) {
        // Turns go round in this order: each of our heap and mapped searches runs after a peer's.
        QStringList labels = {"ours", "ours, after a pause", "ours, heap"};
        if (!oursOnly)
            labels = haveDb ? QStringList{"ours", "ours, after a pause", "plocate", "ours, heap", "find"}
                            : QStringList{"ours", "ours, after a pause", "find", "ours, heap"};
        int hits = 0;
        const auto byRound = qmbench::inTurns("fragment \"" + fragment + "\"", labels, rounds, [&](int i) -> std::optional<double> {
            if (labels[i].startsWith("ours")) {
                if (labels[i] == "ours, after a pause")
                    table.releaseStore();   // as the program does once searches pause
                QElapsedTimer t;
                t.start();
                hits = int((labels[i] == "ours, heap" ? inHeap : table).query(fragment).size());
                return t.nsecsElapsed() / 1e6;
            }
            std::optional<double> s;
            if (labels[i] == "plocate")
                s = qmbench::timeCommand(plocate, {"-d", db, "-i", "-l", "30", fragment});
            else
                s = qmbench::timeCommand("find", {tree, "-iname", "*" + fragment + "*"});
            if (s)
                *s *= 1000;
            return s;
        });
        std::printf("  our hits: %d\n", hits);
        qmbench::reportTurns("fragment \"" + fragment + "\"", labels, byRound, "ms");
    }
    qmbench::report("peak memory", qmbench::peakRssBytes() / 1048576.0, "MiB");
    return 0;
}
