// Copying through the file-operation queue against cp -a on the same data in the same run: a tree
// of 10,000 small files (0.5-8 KiB, 100 folders) and one 2 GiB file of incompressible bytes (no
// holes), made in a temporary folder on the disk of the system's temporary folder (or the first
// argument) and removed at the end. Each copy goes to a fresh folder beside the source; the order
// alternates from round to round, and the source is read from the disk each time. Every timing ends
// with sync(), so that both sides pay for writing their data to the disk rather than leaving it in
// the page cache for the next run to wait on. Then the small files are moved from the disk to another
// file system (a tmpfs mounted for the run, else /dev/shm) by the queue and by mv, in turns.
#include "Core/Operations/FileOperationQueue.h"
#include "support/BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdio>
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

// Copies (or moves) `items` into `target` through a fresh queue; seconds, or -1 on failure.
double queueCopy(const QStringList& items, const QString& target, FileOperationKind kind = FileOperationKind::copy)
{
    auto env = FileOperationQueue::Environment::standard();
    env.historyLimit = [] { return 200; };
    FileOperationQueue queue(env);
    QDir().mkpath(target);
    QElapsedTimer timer;
    timer.start();
    const auto id = queue.submit(kind, items, target);
    if (!id)
        return -1;
    int reports = 0;
    QEventLoop loop;
    QObject::connect(&queue, &FileOperationQueue::jobsChanged, &loop, [&] {
        ++reports;
        if (isDone(queue.job(*id)->state))
            loop.quit();
    });
    loop.exec();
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

// Drops the source's pages from the page cache, so that every run reads it from the disk; otherwise
// the second copy of a round finds the source pushed out by the first one's 2 GiB and loses.
void evict(const QString& source)
{
    QDirIterator it(source, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const int fd = ::open(QFile::encodeName(it.next()).constData(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
            ::close(fd);
        }
    }
}

void removeTree(const QString& path)
{
    QDir(path).removeRecursively();
}

// Another file system to move into: a tmpfs mounted for the run where it may mount, else a folder in
// /dev/shm. Unmounted when it goes.
class OtherFileSystem {
public:
    explicit OtherFileSystem(const QString& mountPoint)
    {
        QDir().mkpath(mountPoint);
        if (::mount("quillmoor-bench", QFile::encodeName(mountPoint).constData(), "tmpfs", 0, "size=512m") == 0) {
            m_path = mountPoint;
            m_mounted = true;
        } else if (m_shm.isValid()) {
            m_path = m_shm.path();
        }
    }
    ~OtherFileSystem()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
    }
    const QString& path() const { return m_path; }
    QString describe() const { return m_mounted ? QStringLiteral("a tmpfs mounted for the run") : QStringLiteral("/dev/shm"); }

private:
    QTemporaryDir m_shm{QStringLiteral("/dev/shm/quillmoor-bench-XXXXXX")};
    QString m_path;
    bool m_mounted = false;
};

// The 10,000 small files moved from the disk to another file system (each move copies, then removes
// the source), by the queue and by mv, in turns; each round starts from a fresh copy of the files.
void moveAcross(const QString& root, const QString& source)
{
    OtherFileSystem other(root + QStringLiteral("/other-fs"));
    if (other.path().isEmpty()) {
        std::printf("move across file systems: no tmpfs and no /dev/shm\n");
        return;
    }
    std::printf("move across file systems: disk to %s\n", qPrintable(other.describe()));
    const QString staged = root + QStringLiteral("/to-move");
    const QStringList labels{QStringLiteral("queue move"), QStringLiteral("mv")};
    const auto byRound = qmbench::inTurns(QStringLiteral("move 10,000 files across file systems"), labels, 4,
                                          [&](int i) -> std::optional<double> {
        removeTree(staged);
        QDir().mkpath(staged);
        if (!qmbench::timeCommand(QStringLiteral("cp"), {QStringLiteral("-a"), source + QStringLiteral("/small"), staged}))
            return std::nullopt;
        ::sync();
        evict(staged);
        const QString target = other.path() + QStringLiteral("/moved");
        removeTree(target);
        QDir().mkpath(target);
        std::optional<double> seconds;
        const QStringList items{staged + QStringLiteral("/small")};
        if (i == 0) {
            const double s = queueCopy(items, target, FileOperationKind::move);
            if (s > 0)
                seconds = s;
        } else {
            QElapsedTimer t;
            t.start();
            if (qmbench::timeCommand(QStringLiteral("mv"), QStringList(items) << target)) {
                ::sync();
                seconds = t.nsecsElapsed() / 1e9;
            }
        }
        removeTree(target);
        return seconds;
    });
    qmbench::reportTurns(QStringLiteral("move across file systems, with sync"), labels, byRound, QStringLiteral("s"));
    removeTree(staged);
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

    const QStringList everything{source + QStringLiteral("/small"), source + QStringLiteral("/big.bin")};
    const QStringList smallOnly{source + QStringLiteral("/small")};
    // Four rounds of the whole set, then three of the small files alone (where per-file work, not
    // the disk's bandwidth, decides). Before every copy the source is dropped from the page cache.
    std::vector<double> ratiosAll;
    std::vector<double> ratiosSmall;
    for (int round = 1; round <= 7; ++round) {
        const QStringList& items = round <= 4 ? everything : smallOnly;
        const QString viaQueue = root.path() + QStringLiteral("/queue-copy");
        const QString viaCp = root.path() + QStringLiteral("/cp-copy");
        std::optional<double> cp;
        double queued = -1;
        const auto runCp = [&] {
            evict(source);
            QDir().mkpath(viaCp);
            QElapsedTimer cpTimer;
            cpTimer.start();
            QStringList args{QStringLiteral("-a")};
            args << items << viaCp;
            cp = qmbench::timeCommand(QStringLiteral("cp"), args);
            ::sync();
            if (cp)
                cp = cpTimer.nsecsElapsed() / 1e9;
        };
        qmbench::report(round <= 4 ? QStringLiteral("round, 10,000 files + 2 GiB") : QStringLiteral("round, 10,000 files only"),
                        round, QStringLiteral(""));
        std::printf("  load %s, %s first\n", qPrintable(qmbench::loadAverage()), round % 2 == 1 ? "queue" : "cp -a");
        const auto runQueue = [&] {
            evict(source);
            queued = queueCopy(items, viaQueue);
        };
        if (round % 2 == 1) {
            runQueue();
            runCp();
        } else {
            runCp();
            runQueue();
        }
        qmbench::report(QStringLiteral("  queue copy (with sync)"), queued, QStringLiteral("s"));
        if (cp) {
            qmbench::report(QStringLiteral("  cp -a (with sync)"), *cp, QStringLiteral("s"));
            if (queued > 0) {
                qmbench::report(QStringLiteral("  queue / cp -a"), queued / *cp, QStringLiteral("x"));
                (round <= 4 ? ratiosAll : ratiosSmall).push_back(queued / *cp);
            }
        }
        removeTree(viaQueue);
        removeTree(viaCp);
        ::sync();
    }
    qmbench::report(QStringLiteral("queue / cp -a, 10,000 files + 2 GiB, median of paired ratios"),
                    qmbench::median(ratiosAll), QStringLiteral("x"));
    qmbench::report(QStringLiteral("queue / cp -a, 10,000 files only, median of paired ratios"),
                    qmbench::median(ratiosSmall), QStringLiteral("x"));
    moveAcross(root.path(), source);
    qmbench::report(QStringLiteral("peak memory"), qmbench::peakRssBytes() / 1048576.0, QStringLiteral("MiB"));
    return 0;
}
