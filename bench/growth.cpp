// The storage card's cost for one and five years of daily readings: building the curve of each range
// (what the history store's warm-up does off the main thread) and turning the curve into the chart's
// points and a laid-out line (what the card does on the main thread when nothing is cached). Prints
// the median of 9 rounds of each, in milliseconds.
#include "Core/Format/ChartFormat.h"
#include "Core/Growth/GrowthCard.h"
#include "Core/History/StorageCurve.h"
#include "Core/Time/DayIndex.h"
#include "support/BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <vector>

using namespace qm;

namespace {

QList<StorageDay> growthBenchDays(qint64 today, int count)
{
    QList<StorageDay> days;
    for (int i = count - 1; i >= 0; --i) {
        if (i % 97 == 3)
            continue; // a missed day now and then
        StorageDay d;
        d.dayIndex = today - i;
        d.volumeUsed = 200'000'000'000 + qint64(count - i) * 150'000'000 + (i % 7) * 20'000'000;
        d.volumeFree = 300'000'000'000 - qint64(count - i) * 150'000'000;
        d.indexedFiles = 500'000 + (count - i) * 40;
        d.indexedBytes = d.volumeUsed / 2;
        d.reading = ReadingKind::daily;
        for (const char* kind : {"video", "image", "audio", "document", "code", "other"})
            d.byKind[QString::fromLatin1(kind)] = d.volumeUsed / 8;
        days.append(d);
    }
    return days;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const qint64 today = DayIndex::index(QDateTime::currentDateTime());
    qmbench::report(QStringLiteral("load average"), 0, qmbench::loadAverage());
    for (const int years : {1, 5}) {
        const QList<StorageDay> days = growthBenchDays(today, 365 * years);
        for (const qint64 window : {7, 30, 90, 365}) {
            std::vector<double> curveMs, pointsMs;
            for (int round = 0; round < 9; ++round) {
                QElapsedTimer timer;
                timer.start();
                const StorageCurve curve = StorageCurveBuilder::build(days, window, today, QString(), StorageHistoryRules{},
                                                                      &ChartFormat::signedBytes);
                curveMs.push_back(timer.nsecsElapsed() / 1e6);
                timer.restart();
                const QList<LineChartPoint> points = GrowthCardText::points(curve);
                const LineLayout layout(points, GrowthCardText::window(curve), 3, ChartStyle::Variant::major);
                pointsMs.push_back(timer.nsecsElapsed() / 1e6);
                if (layout.all.isEmpty())
                    return 1;
            }
            const QString label = QStringLiteral("%1 y of readings, %2-day range: ").arg(years).arg(window);
            qmbench::report(label + QStringLiteral("curve()"), qmbench::median(curveMs), QStringLiteral("ms"));
            qmbench::report(label + QStringLiteral("chart points and layout"), qmbench::median(pointsMs), QStringLiteral("ms"));
        }
    }
    return 0;
}
