// Lists a generated folder of 100,000 files through the browser's own listing and arrangement code
// and compares the listing with `ls -l` on the same folder, each as often as the other, in turns,
// with the load of each round.
//   bench_browser [file count] [existing folder to list instead of a generated one]
#include "Core/Browser/Arrangement.h"
#include "Core/Browser/Browser.h"
#include "Core/Browser/FolderReader.h"
#include "support/BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

using namespace qm;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 100'000;
    QTemporaryDir temp;
    if (!temp.isValid())
        return 1;
    QString dir = temp.path();
    if (argc > 2) {
        dir = QString::fromLocal8Bit(argv[2]);
    } else {
        std::printf("generating %d files in %s\n", count, qPrintable(dir));
        QElapsedTimer made;
        made.start();
        if (!qmbench::generateFlatFolder(dir, count))
            return 1;
        qmbench::report(QStringLiteral("generating the folder"), made.nsecsElapsed() / 1e6, QStringLiteral("ms"));
    }

    // Warm the directory cache once for both sides, so that neither pays for the disk alone.
    qmbench::timeCommand(QStringLiteral("ls"), {QStringLiteral("-l"), dir});

    // The folder reader alone.
    auto reader = [&](bool print) {
        QElapsedTimer timer;
        timer.start();
        double first = -1;
        qsizetype total = 0;
        int batches = 0;
        FolderReader::read(dir, makeCancelToken(), [&](ListingEvent event) {
            if (first < 0)
                first = timer.nsecsElapsed() / 1e6;
            total += event.records.size();
            ++batches;
        });
        const double seconds = timer.nsecsElapsed() / 1e9;
        if (print) {
            qmbench::report(QStringLiteral("reader: first batch"), first, QStringLiteral("ms"));
            qmbench::report(QStringLiteral("reader: batches"), batches, QString());
            qmbench::report(QStringLiteral("reader: records"), double(total), QString());
        }
        return seconds;
    };

    // The browser: first rows on the main thread, the whole listing, and the last arrangement.
    QList<FileItem> records;
    auto browserListing = [&](bool print) {
        BrowserSettings settings;
        settings.openDashboardOnLaunch = false;
        QElapsedTimer timer;
        timer.start();
        double firstRows = -1;
        Browser browser(dir, [settings] { return settings; });
        QObject::connect(&browser, &Browser::itemsChanged, [&] {
            if (firstRows < 0 && !browser.items().isEmpty())
                firstRows = timer.nsecsElapsed() / 1e6;
        });
        while (browser.isListing())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const double listing = timer.nsecsElapsed() / 1e9;
        while (browser.visibleCount() != browser.items().size())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (print) {
            qmbench::report(QStringLiteral("browser: first rows in items"), firstRows, QStringLiteral("ms"));
            qmbench::report(QStringLiteral("browser: all rows arranged"), timer.nsecsElapsed() / 1e6, QStringLiteral("ms"));
        }
        records = browser.items();
        return listing;
    };

    // Ours and `ls -l` as often as each other, in turns (the order turned each round).
    const int rounds = 5;
    const QStringList labels{QStringLiteral("ls -l"), QStringLiteral("reader alone"), QStringLiteral("browser listing")};
    int runs = 0;
    const auto byRound = qmbench::inTurns(QStringLiteral("listing"), labels, rounds, [&](int i) -> std::optional<double> {
        const bool first = runs++ < int(labels.size());
        switch (i) {
        case 0:
            return qmbench::timeCommand(QStringLiteral("ls"), {QStringLiteral("-l"), dir});
        case 1:
            return reader(first);
        default:
            return browserListing(first);
        }
    });
    // Each of ours against ls -l within a round: ours first, then ls.
    for (int ours : {1, 2}) {
        std::vector<std::vector<std::optional<double>>> pair;
        for (const auto& round : byRound)
            pair.push_back({round[std::size_t(ours)], round[0]});
        qmbench::reportTurns(QStringLiteral("whole folder"), {labels[ours], labels[0]}, pair, QStringLiteral("s"));
    }

    // Arrangement of 50,000 rows per sort field, off the main thread as in the browser.
    if (records.size() > 50'000)
        records.resize(50'000);
    for (int i = 0; i < records.size(); i += 3) {
        MediaInfo media;
        media.duration = (i * 37) % 600;
        if (i % 2)
            media.bpm = 60 + (i % 120);
        records[i].media = media;
    }
    const QList<SortField> fields = allCases<SortField>();
    for (SortField field : fields) {
        Arrangement plan;
        plan.sort = field;
        plan.ascending = true;
        QElapsedTimer timer;
        timer.start();
        const Arranged arranged = Arranging::arrange(records, plan);
        qmbench::report(QStringLiteral("arrange %1 rows by %2").arg(arranged.rows.size()).arg(rawValue(field)),
                        timer.nsecsElapsed() / 1e6, QStringLiteral("ms"));
    }
    {
        Arrangement plan;
        plan.query = QStringLiteral("item 12");
        QElapsedTimer timer;
        timer.start();
        const Arranged arranged = Arranging::arrange(records, plan);
        qmbench::report(QStringLiteral("filter %1 rows by search text").arg(records.size()),
                        timer.nsecsElapsed() / 1e6, QStringLiteral("ms"));
        Q_UNUSED(arranged);
    }
    qmbench::report(QStringLiteral("peak memory"), qmbench::peakRssBytes() / 1e6, QStringLiteral("MB"));
    return 0;
}
