// List date stamps: N calls (100,000 by default, or the first argument) on one thread, then the same
// number on each of 8 threads at once, in both list styles, over dates spread across the last two
// years. GNU date formats the same dates from one file in one process as the peer figure.
#include "Core/Format/DateStamps.h"
#include "support/BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <thread>
#include <vector>

using namespace qm;

namespace {

std::vector<QDateTime> spreadDates(int count)
{
    std::vector<QDateTime> dates;
    dates.reserve(size_t(count));
    // In UTC, as file records hold them: a local-time QDateTime asks the C library for its offset
    // on every conversion, which costs more than the stamp.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < count; ++i)
        dates.push_back(now.addSecs(-qint64(i) * 631)); // about two years over 100,000 dates
    return dates;
}

// Stamps every date once; returns the total text length so that nothing is optimised away.
qint64 stampAll(const std::vector<QDateTime>& dates)
{
    qint64 length = 0;
    for (const QDateTime& date : dates)
        length += listStamp(date).size();
    return length;
}

void runStyle(DateStyle style, const std::vector<QDateTime>& dates)
{
    setCurrentDateStyle(style);
    const QString name = style == DateStyle::absolute ? QStringLiteral("absolute") : QStringLiteral("relative");
    const double n = double(dates.size());

    QElapsedTimer timer;
    timer.start();
    stampAll(dates);
    const double one = timer.nsecsElapsed() / 1e9;
    qmbench::report(name + QStringLiteral(" list stamps, 1 thread"), one, QStringLiteral("s"));
    qmbench::report(name + QStringLiteral(" per stamp, 1 thread"), one / n * 1e9, QStringLiteral("ns"));

    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    timer.restart();
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            while (!go.load())
                std::this_thread::yield();
            stampAll(dates);
        });
    }
    go = true;
    for (std::thread& thread : threads)
        thread.join();
    const double eight = timer.nsecsElapsed() / 1e9;
    qmbench::report(name + QStringLiteral(" list stamps, 8 threads x N"), eight, QStringLiteral("s"));
    qmbench::report(name + QStringLiteral(" throughput, 8 threads"), 8 * n / eight, QStringLiteral("stamps/s"));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    const std::vector<QDateTime> dates = spreadDates(count);
    qmbench::report(QStringLiteral("dates"), count, QString());

    runStyle(DateStyle::absolute, dates);
    runStyle(DateStyle::relative, dates);

    // Peer: GNU date writing the same dates as day, month and time, one process for the whole file.
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("dates.txt")));
    if (file.open(QIODevice::WriteOnly)) {
        for (const QDateTime& date : dates)
            file.write("@" + QByteArray::number(date.toSecsSinceEpoch()) + "\n");
        file.close();
        if (auto seconds = qmbench::timeCommand(QStringLiteral("date"),
                                                {QStringLiteral("-f"), file.fileName(), QStringLiteral("+%b %-d, %H:%M")}))
            qmbench::report(QStringLiteral("GNU date -f, same dates"), *seconds, QStringLiteral("s"));
    }
    return 0;
}
