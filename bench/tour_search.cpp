// The product tour's search stop types its word into the window's query one character every 90 ms;
// each assignment re-filters the folder on the main thread and must return well inside that gap.
// Lists a generated folder of 100,000 files in a real browser, then assigns the query four times as
// the stop does (the sample word, one more character each time), timing each assignment's return
// and, apart, until the filtered rows have landed. Five rounds, each after clearing the query; the
// machine's load is printed with them.
//   bench_tour_search [file count] [existing folder to list instead of a generated one]
#include "Core/Browser/Browser.h"
#include "Core/Tour/TourDemonstrations.h"
#include "support/BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextBoundaryFinder>

#include <algorithm>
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
        if (!qmbench::generateFlatFolder(dir, count))
            return 1;
    }

    BrowserSettings settings;
    settings.openDashboardOnLaunch = false;
    Browser browser(dir, [settings] { return settings; });
    QElapsedTimer listed;
    listed.start();
    while (browser.isListing() || browser.visibleCount() != browser.items().size())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    qmbench::report(QStringLiteral("listing %1 items").arg(browser.items().size()), listed.nsecsElapsed() / 1e6,
                    QStringLiteral("ms"));

    const QString word = tourSampleWord(browser.visibleItems());
    std::printf("sample word \"%s\"\n", qPrintable(word));
    std::vector<double> worstReturn(4, 0.0), worstLanded(4, 0.0);
    const int rounds = 5;
    for (int round = 0; round < rounds; ++round) {
        std::printf("round %d, load %s\n", round + 1, qPrintable(qmbench::loadAverage()));
        browser.setQuery(QString());
        while (browser.visibleCount() != browser.items().size())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, word);
        qsizetype from = 0;
        for (int i = 0; i < 4 && characters.toNextBoundary() >= 0; ++i) {
            const QString next = browser.query() + word.mid(from, characters.position() - from);
            from = characters.position();
            QElapsedTimer timer;
            timer.start();
            browser.setQuery(next);
            const double returned = timer.nsecsElapsed() / 1e6;
            // Until the filtered rows are in (a large folder may filter off the main thread).
            int spins = 0;
            while (spins++ < 2 || browser.isArranging())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            const double landed = timer.nsecsElapsed() / 1e6;
            worstReturn[std::size_t(i)] = std::max(worstReturn[std::size_t(i)], returned);
            worstLanded[std::size_t(i)] = std::max(worstLanded[std::size_t(i)], landed);
            std::printf("  \"%s\": returned %.2f ms, rows in %.2f ms (%lld shown)\n", qPrintable(next), returned, landed,
                        static_cast<long long>(browser.visibleCount()));
        }
    }
    for (int i = 0; i < 4; ++i) {
        qmbench::report(QStringLiteral("assignment %1: worst return").arg(i + 1), worstReturn[std::size_t(i)], QStringLiteral("ms"));
        qmbench::report(QStringLiteral("assignment %1: worst until rows in").arg(i + 1), worstLanded[std::size_t(i)],
                        QStringLiteral("ms"));
    }
    const double worst = *std::max_element(worstReturn.begin(), worstReturn.end());
    std::printf("%s: every assignment returned within 90 ms: worst %.2f ms\n", worst < 90 ? "PASS" : "OVER", worst);
    return 0;
}
