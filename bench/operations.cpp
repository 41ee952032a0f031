// Copying through the file-operation queue against cp -a on the same data in the same run: a tree
// of 10,000 small files (0.5-8 KiB, 100 folders) and one 2 GiB file of incompressible bytes (no
// holes), made in a temporary folder on the disk of the system's temporary folder (or the first
// argument) and removed at the end. Each copy goes to a fresh folder beside the source; the order
// alternates over two rounds so that neither side always meets a warmer cache. Every timing ends
// with sync(), so that both sides pay for writing their data to the disk rather than leaving it in
// the page cache for the next run to wait on.
#include "Core/Operations/FileOperationQueue.h"
#include "support/BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

using namespace qm;

namespace {

constexpr int kSmallFiles = 10000;
constexpr qint64 kBigBytes = qint64(2) << 30;

bool writeRandom(const QString& path, qint64 bytes, QRandomGenerator& random)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    std::vector<quint32> block(1 << 18); // 1 MiB
    qint64 left = bytes;
    while (left > 0) {
        random.fillRange(block.data(), block.size());
        const qint64 chunk = std::min<qint64>(left, qint64(block.size() * sizeof(quint32)));
        if (::write(fd, block.data(), size_t(chunk)) != chunk) {
            ::close(fd);
            return false;
        }
        left -= chunk;
    }
    ::fsync(fd);
    ::close(fd);
    return true;
}

bool buildSource(const QString& source)
{
    QRandomGenerator random(20261213);
    for (int i = 0; i < kSmallFiles; ++i) {
        const QString folder = source + QStringLiteral("/small/d%1").arg(i % 100, 3, 10, QLatin1Char('0'));
        if (i < 100 && !QDir().mkpath(folder))
            return false;
        if (!writeRandom(folder + QStringLiteral("/f%1.bin").arg(i), 512 + random.bounded(7680), random))
            return false;
    }
    return writeRandom(source + QStringLiteral("/big.bin"), kBigBytes, random);
}

// Copies both items of `source` into `target` through a fresh queue; seconds, or -1 on failure.
double queueCopy(const QString& source, const QString& target)
{
    auto env = FileOperationQueue::Environment::standard();
    env.historyLimit = [] { return 200; };
    FileOperationQueue queue(env);
    QDir().mkpath(target);
    QElapsedTimer timer;
    timer.start();
    const auto id = queue.submit(FileOperationKind::copy,
                                 {source + QStringLiteral("/small"), source + QStringLiteral("/big.bin")}, target);
    if (!id)
        return -1;
    int reports = 0;
    QObject::connect(&queue, &FileOperationQueue::jobsChanged, [&] { ++reports; });
    while (!isDone(queue.job(*id)->state)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::usleep(200);
    }
    ::sync();
    const double seconds = timer.nsecsElapsed() / 1e9;
    const OperationJob* job = queue.job(*id);
    if (job->state != OperationState::finished || !job->failures.isEmpty()) {
        qWarning("queue copy failed: %s", qPrintable(job->failures.join(QLatin1Char('\n'))));
        return -1;
    }
    qmbench::report(QStringLiteral("  job updates on the main thread"), reports, QStringLiteral(""));
    return seconds;
}

void removeTree(const QString& path)
{
    QDir(path).removeRecursively();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString base = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    QTemporaryDir root(base + QStringLiteral("/quillmoor-bench-XXXXXX"));
    if (!root.isValid())
        return 2;
    const QString source = root.path() + QStringLiteral("/source");
    QElapsedTimer timer;
    timer.start();
    if (!buildSource(source)) {
        qWarning("could not build the source tree in %s", qPrintable(root.path()));
        return 2;
    }
    qmbench::report(QStringLiteral("source built (10,000 small files + 2 GiB)"), timer.nsecsElapsed() / 1e9,
                    QStringLiteral("s"));
    ::sync();

    for (int round = 1; round <= 4; ++round) {
        const QString viaQueue = root.path() + QStringLiteral("/queue-copy");
        const QString viaCp = root.path() + QStringLiteral("/cp-copy");
        std::optional<double> cp;
        double queued = -1;
        const auto runCp = [&] {
            QDir().mkpath(viaCp);
            QElapsedTimer cpTimer;
            cpTimer.start();
            cp = qmbench::timeCommand(QStringLiteral("cp"), {QStringLiteral("-a"), source + QStringLiteral("/small"),
                                                             source + QStringLiteral("/big.bin"), viaCp});
            ::sync();
            if (cp)
                cp = cpTimer.nsecsElapsed() / 1e9;
        };
        qmbench::report(QStringLiteral("round"), round, QStringLiteral(""));
        if (round % 2 == 1) {
            queued = queueCopy(source, viaQueue);
            runCp();
        } else {
            runCp();
            queued = queueCopy(source, viaQueue);
        }
        qmbench::report(QStringLiteral("  queue copy (with sync)"), queued, QStringLiteral("s"));
        if (cp) {
            qmbench::report(QStringLiteral("  cp -a (with sync)"), *cp, QStringLiteral("s"));
            if (queued > 0)
                qmbench::report(QStringLiteral("  queue / cp -a"), queued / *cp, QStringLiteral("x"));
        }
        if (queued > 0)
            qmbench::report(QStringLiteral("  queue throughput"), (kBigBytes / 1048576.0 + 40.0) / queued,
                            QStringLiteral("MiB/s (about)"));
        removeTree(viaQueue);
        removeTree(viaCp);
        ::sync();
    }
    qmbench::report(QStringLiteral("peak memory"), qmbench::peakRssBytes() / 1048576.0, QStringLiteral("MiB"));
    return 0;
}
