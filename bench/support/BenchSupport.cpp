/*
 * Measures a process on Linux and prints the figures: memory comes from /proc, CPU time from
 * getrusage, and outside commands are timed by the wall clock. Contestants are compared in two
 * steps: inTurns() collects the figures by round and contestant, and reportTurns() reduces that
 * table to medians, with the first contestant as the yardstick. Both need the same labels in the
 * same order, since a contestant is known only by its index. A failed run stays in the table as an
 * empty entry, so the indexes hold.
 */
#include "support/BenchSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace qmbench {

namespace {

// A "<Field>: <n> kB" line of /proc/self/status, in bytes.
qint64 statusBytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray& line : lines) {
        if (line.startsWith(field)) {
            // "VmRSS:  2048 kB" leaves "2048 kB" once the field name is cut and the blanks
            // trimmed; its first word times 1024 gives 2,097,152 bytes. Callers pass the colon
            // with the name, so it is cut off too.
            const QByteArray kb = line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0);
            return kb.toLongLong() * 1024;
        }
    }
    return -1;
}

} // namespace

qint64 peakRssBytes()
{
    return statusBytes("VmHWM:");
}

qint64 rssBytes()
{
    return statusBytes("VmRSS:");
}

double cpuSeconds()
{
    rusage usage{};
    // RUSAGE_SELF counts all threads of this process but not its children, so a program run by
    // timeCommand() does not add its own CPU time here.
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec
        + usage.ru_stime.tv_usec / 1e6;
}

std::optional<double> timeCommand(const QString& program, const QStringList& args)
{
    if (QStandardPaths::findExecutable(program).isEmpty())
        return std::nullopt;
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(program, args);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    return timer.nsecsElapsed() / 1e9;
}

void report(const QString& label, double value, const QString& unit)
{
    std::printf("%-44s %14.3f %s\n", qPrintable(label + QLatin1Char(':')), value, qPrintable(unit));
    std::fflush(stdout);
}

QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readLine()).section(QLatin1Char(' '), 0, 2)
                                       : QStringLiteral("?");
}

double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::vector<std::vector<std::optional<double>>> inTurns(const QString& title, const QStringList& labels, int rounds,
                                                        const std::function<std::optional<double>(int)>& run)
{
    const int n = int(labels.size());
    std::vector<std::vector<std::optional<double>>> byRound(static_cast<std::size_t>(rounds),
                                                            std::vector<std::optional<double>>(static_cast<std::size_t>(n)));
    for (int r = 0; r < rounds; ++r) {
        QStringList order;
        for (int k = 0; k < n; ++k) {
            // With three contestants, round 0 runs 0, 1, 2 and round 1 runs 1, 2, 0. The figure is
            // stored under i, not k, so a column stays with its contestant whatever the order.
            const int i = (k + r) % n;
            byRound[std::size_t(r)][std::size_t(i)] = run(i);
            order.append(labels[i]);
        }
        std::printf("%s, round %d (%s), load %s\n", qPrintable(title), r + 1, qPrintable(order.join(QStringLiteral(", "))),
                    qPrintable(loadAverage()));
    }
    return byRound;
}

void reportTurns(const QString& title, const QStringList& labels,
                 const std::vector<std::vector<std::optional<double>>>& byRound, const QString& unit)
{
    for (int i = 0; i < int(labels.size()); ++i) {
        std::vector<double> own;
        std::vector<double> ratios;
        for (const auto& round : byRound) {
            if (round[std::size_t(i)])
                own.push_back(*round[std::size_t(i)]);
            // Only rounds in which both contestants gave a figure count, so each ratio pairs
            // figures from the same round. 6 against 3 gives 2, and the check for a positive
            // divisor keeps the division defined.
            if (i > 0 && round[0] && round[std::size_t(i)] && *round[std::size_t(i)] > 0)
                ratios.push_back(*round[0] / *round[std::size_t(i)]);
        }
        if (own.empty()) {
            std::printf("%s (%s): not available\n", qPrintable(labels[i]), qPrintable(title));
            continue;
        }
        report(QStringLiteral("%1 (%2), median of %3").arg(labels[i], title).arg(own.size()), median(own), unit);
        if (i > 0 && !ratios.empty())
            report(QStringLiteral("  %1 / %2 (%3), median of paired ratios").arg(labels[0], labels[i], title),
                   median(ratios), QStringLiteral("x"));
    }
}

bool generateFlatFolder(const QString& dir, int count)
{
    static const char* const extensions[] = {".txt", ".jpg", ".mp3", ".mp4", ".pdf", ".zip", ".cpp", ".json", "", ".flac"};
    for (int i = 0; i < count; ++i) {
        // With count 10, i = 1, 2, 3 give the leading numbers 9, 8, 7, so names do not sort in
        // creation order. The trailing i keeps them unique even where a leading number repeats.
        const QByteArray path = QFile::encodeName(dir) + "/Item " + QByteArray::number(i * 7919 % count) + "-"
            + QByteArray::number(i) + extensions[i % 10];
        const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        // One file in three gets content, i % 4096 bytes long: file 3 has 3 bytes, file 4098 has
        // 2, and file 0 stays empty.
        if (i % 3 == 0) {
            const QByteArray bytes(i % 4096, 'x');
            if (::write(fd, bytes.constData(), size_t(bytes.size())) < 0) {
                ::close(fd);
                return false;
            }
        }
        ::close(fd);
    }
    return true;
}

} // namespace qmbench
