// The duplicate finder's content matching on a generated tree, beside rmlint's and jdupes's (and
// fclones's where installed) on the same tree in the same run: files per second, MB per second read,
// time, peak memory, and each tool's group count, cold (the tree's pages dropped from the page cache
// first, file by file, so other programs' cache is left alone) and at once again (the second run:
// what the first left in the cache). Each tool runs cold and then a second time before the next
// starts, so every second run follows its own first.
//
//   bench_duplicates <folder> [files=20000] [GiB=20] [duplicated=0.05] [--groups <out>] [--ours] [--turns <n>]
//
// With --ours only our cold and second runs are made (for profiling). With --turns <n>, n rounds of
// cold runs of ours and jdupes's, the order turned each round, give the median of the paired ratios.
// With --groups our groups (id, size, paths) are written to <out> after one run and nothing else is
// run: two builds' files compare byte for byte.
//
// The tree is made once per set of parameters (a stamp file remembers them): file sizes are drawn
// from a small set so that many files share a size while their content differs; a share of those
// differs only in the middle, past both samples, so whole files must be read to tell them apart;
// `duplicated` of the files are byte copies of another file. Our figure is the matcher over the
// candidate list the index would hand it; the peers walk the tree themselves.

#include "Core/Duplicates/ContentMatcher.h"
#include "support/BenchSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <random>

using namespace qm;

namespace {

struct Params {
    int files = 20000;
    double gib = 20;
    double duplicated = 0.05;
    QString stamp() const { return QStringLiteral("%1 %2 %3").arg(files).arg(gib).arg(duplicated); }
};

// Writes `size` bytes of a pseudo-random stream seeded by `seed`; `twist` changes one byte in the
// middle (past the head and tail samples).
bool writeContent(const QString& path, qint64 size, quint64 seed, bool twist)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    std::mt19937_64 rng(seed);
    QByteArray block(1 << 20, Qt::Uninitialized);
    qint64 written = 0;
    while (written < size) {
        auto* words = reinterpret_cast<quint64*>(block.data());
        for (int i = 0; i < block.size() / 8; ++i)
            words[i] = rng();
        const qint64 n = std::min<qint64>(block.size(), size - written);
        if (twist && written <= size / 2 && size / 2 < written + n)
            block[int(size / 2 - written)] = char(block[int(size / 2 - written)] ^ 0x5a);
        if (f.write(block.constData(), n) != n)
            return false;
        written += n;
    }
    return true;
}

// Returns the number of duplicate groups made.
int generate(const QString& root, const Params& p)
{
    QDir(root).removeRecursively();
    QDir().mkpath(root);
    std::mt19937_64 rng(42);
    const qint64 average = qint64(p.gib * 1024 * 1024 * 1024 / p.files);
    // About one size per 8 files, spread around the average.
    std::vector<qint64> sizes;
    std::lognormal_distribution<double> spread(0, 0.6);
    for (int i = 0; i < std::max(1, p.files / 8); ++i)
        sizes.push_back(std::max<qint64>(1, qint64(double(average) * spread(rng) / 1.2)));
    const int copies = int(p.files * p.duplicated);
    const int originals = p.files - copies;
    struct Made {
        qint64 size;
        quint64 seed;
        bool twist;
    };
    std::vector<Made> made;
    for (int i = 0; i < originals; ++i) {
        // Every 50th file is a near twin of the one before: same size, same head and tail, one byte
        // apart in the middle.
        const bool twin = (i % 50) == 1;
        const Made m = twin ? Made{made.back().size, made.back().seed, true} : Made{sizes[rng() % sizes.size()], rng(), false};
        const QString dir = root + QStringLiteral("/d%1").arg(i % 200);
        QDir().mkpath(dir);
        if (!writeContent(dir + QStringLiteral("/f%1.bin").arg(i), m.size, m.seed, m.twist))
            return -1;
        made.push_back(m);
    }
    QSet<int> sources;
    for (int i = 0; i < copies; ++i) {
        const int from = int(rng() % made.size());
        sources.insert(from);
        const QString dir = root + QStringLiteral("/c%1").arg(i % 50);
        QDir().mkpath(dir);
        if (!writeContent(dir + QStringLiteral("/copy%1.bin").arg(i), made[from].size, made[from].seed, made[from].twist))
            return -1;
    }
    return int(sources.size());
}

QList<FileEntry> candidates(const QString& root, qint64* bytes)
{
    QList<FileEntry> out;
    *bytes = 0;
    QDirIterator it(root, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (info.fileName() == QLatin1String(".bench-stamp"))
            continue;
        out.append({info.filePath(), info.size(), 0});
        *bytes += info.size();
    }
    return out;
}

// Drops the tree's pages from the page cache, file by file.
void dropTree(const QList<FileEntry>& files)
{
    for (const FileEntry& f : files) {
        const int fd = ::open(QFile::encodeName(f.path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            ::fdatasync(fd);
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
            ::close(fd);
        }
    }
}

// Runs a peer, counting the groups in its output (groups separated by blank lines).
std::optional<std::pair<double, int>> peer(const QString& program, const QStringList& args)
{
    if (QStandardPaths::findExecutable(program).isEmpty())
        return std::nullopt;
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    if (!p.waitForFinished(3600 * 1000))
        return std::nullopt;
    const double seconds = double(t.nsecsElapsed()) / 1e9;
    int groups = 0;
    bool inGroup = false;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        const bool blank = line.trimmed().isEmpty();
        if (!blank && !inGroup)
            ++groups;
        inGroup = !blank;
    }
    return std::pair{seconds, groups};
}

} // namespace

int main(int argc, char** argv)
{
    QString groupsOut;
    bool oursOnly = false;
    int turns = 0;
    // Takes option `name` (with `values` values following it) out of argv; its first value, or "".
    const auto take = [&](const char* name, int values) -> std::optional<QByteArray> {
        for (int i = 1; i + values < argc; ++i) {
            if (QByteArray(argv[i]) != name)
                continue;
            const QByteArray value = values > 0 ? QByteArray(argv[i + 1]) : QByteArray();
            for (int j = i; j + values + 1 < argc; ++j)
                argv[j] = argv[j + values + 1];
            argc -= values + 1;
            return value;
        }
        return std::nullopt;
    };
    if (const auto out = take("--groups", 1))
        groupsOut = QString::fromLocal8Bit(*out);
    oursOnly = take("--ours", 0).has_value();
    if (const auto n = take("--turns", 1))
        turns = n->toInt();
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_duplicates <folder> [files=20000] [GiB=20] [duplicated=0.05] [--groups <out>] [--ours] [--turns <n>]\n");
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);   // each figure as soon as it is known
    const QString root = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    Params p;
    if (argc > 2)
        p.files = std::atoi(argv[2]);
    if (argc > 3)
        p.gib = std::atof(argv[3]);
    if (argc > 4)
        p.duplicated = std::atof(argv[4]);

    const QString stampPath = root + QStringLiteral("/.bench-stamp");
    QFile stamp(stampPath);
    int expected = -1;
    if (stamp.open(QIODevice::ReadOnly) && QString::fromUtf8(stamp.readLine()).trimmed() == p.stamp()) {
        expected = QString::fromUtf8(stamp.readLine()).trimmed().toInt();
        std::printf("tree: reusing %s\n", qPrintable(root));
    } else {
        stamp.close();
        QElapsedTimer t;
        t.start();
        expected = generate(root, p);
        if (expected < 0) {
            std::fprintf(stderr, "could not write the tree\n");
            return 1;
        }
        QFile out(stampPath);
        if (out.open(QIODevice::WriteOnly))
            out.write((p.stamp() + QLatin1Char('\n') + QString::number(expected) + QLatin1Char('\n')).toUtf8());
        std::printf("tree: generated in %.1f s\n", double(t.nsecsElapsed()) / 1e9);
    }
    qint64 treeBytes = 0;
    const QList<FileEntry> files = candidates(root, &treeBytes);
    std::printf("tree: %lld files, %.2f GiB, %d duplicate groups made, load %s\n", qlonglong(files.size()),
                double(treeBytes) / (1024.0 * 1024 * 1024), expected, qPrintable(qmbench::loadAverage()));

    if (!groupsOut.isEmpty()) {
        const QList<DuplicateGroup> groups = ContentMatcher::resolve(files, {}, makeCancelToken());
        QFile out(groupsOut);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 1;
        for (const DuplicateGroup& g : groups) {
            out.write(QStringLiteral("%1 %2\n").arg(g.id).arg(g.bytes).toUtf8());
            for (const FileEntry& e : g.entries)
                out.write((QStringLiteral("  ") + e.path + QLatin1Char('\n')).toUtf8());
        }
        std::printf("%lld groups written to %s\n", qlonglong(groups.size()), qPrintable(groupsOut));
        return 0;
    }

    const QString cwd = QDir::tempPath() + QStringLiteral("/bench-duplicates-out");
    QDir().mkpath(cwd);
    QDir::setCurrent(cwd);   // rmlint writes its own files where it runs
    const auto ours = [&](const char* run) {
        qint64 read = 0;
        double sampled = 0;   // when the whole-file stage began
        QElapsedTimer t;
        t.start();
        const double cpuBefore = qmbench::cpuSeconds();
        const QList<DuplicateGroup> groups = ContentMatcher::resolve(
            files,
            [&](const DuplicateProgress& progress) {
                read = progress.bytesRead;
                if (progress.stage == DuplicateProgress::Stage::hashing && sampled == 0)
                    sampled = double(t.nsecsElapsed()) / 1e9;
            },
            makeCancelToken());
        const double seconds = double(t.nsecsElapsed()) / 1e9;
        std::printf("quillmoor %s: %.2f s (samples %.2f s, whole files %.2f s), CPU %.2f s, %.0f files/s, %.1f MB/s read "
                    "(%.2f GB), peak memory %.1f MiB, %lld groups, load %s\n",
                    run, seconds, sampled, seconds - sampled, qmbench::cpuSeconds() - cpuBefore,
                    double(files.size()) / seconds, double(read) / 1e6 / seconds, double(read) / 1e9,
                    double(qmbench::peakRssBytes()) / (1024.0 * 1024), qlonglong(groups.size()),
                    qPrintable(qmbench::loadAverage()));
        return std::pair{seconds, qsizetype(groups.size())};
    };
    if (turns > 0) {
        const QStringList labels = {QStringLiteral("quillmoor"), QStringLiteral("jdupes")};
        qsizetype ourGroups = -1;
        const auto byRound = qmbench::inTurns(QStringLiteral("cold"), labels, turns, [&](int i) -> std::optional<double> {
            dropTree(files);
            if (i == 0) {
                const auto [seconds, count] = ours("cold");
                ourGroups = count;
                return seconds;
            }
            const auto result = peer(QStringLiteral("jdupes"), {QStringLiteral("-r"), QStringLiteral("-q"), root});
            if (!result)
                return std::nullopt;
            std::printf("jdupes cold: %.2f s, %d groups%s\n", result->first, result->second,
                        result->second == ourGroups || ourGroups < 0 ? "" : "  COUNTS DIFFER");
            return result->first;
        });
        qmbench::reportTurns(QStringLiteral("cold"), labels, byRound, QStringLiteral("s"));
        return 0;
    }
    dropTree(files);
    const auto [cold, groups] = ours("cold");
    const auto [second, secondGroups] = ours("second run");
    if (secondGroups != groups)
        std::printf("quillmoor: COUNTS DIFFER between runs\n");
    if (oursOnly)
        return 0;
    const struct {
        const char* name;
        QString program;
        QStringList args;
    } peers[] = {
        {"rmlint", QStringLiteral("rmlint"), {QStringLiteral("-T"), QStringLiteral("df"), QStringLiteral("-o"), QStringLiteral("fdupes"), root}},
        {"jdupes", QStringLiteral("jdupes"), {QStringLiteral("-r"), QStringLiteral("-q"), root}},
        {"fclones", QStringLiteral("fclones"), {QStringLiteral("group"), QStringLiteral("--format"), QStringLiteral("fdupes"), root}},
    };
    for (const auto& peerInfo : peers) {
        dropTree(files);
        for (const auto& [run, ourSeconds] : {std::pair{"cold", cold}, std::pair{"second run", second}}) {
            const auto result = peer(peerInfo.program, peerInfo.args);
            if (!result) {
                std::printf("%s: not installed\n", peerInfo.name);
                break;
            }
            std::printf("%s %s: %.2f s, %d groups (ratio ours/theirs %.2f)%s, load %s\n", peerInfo.name, run, result->first,
                        result->second, ourSeconds / result->first, result->second == groups ? "" : "  COUNTS DIFFER",
                        qPrintable(qmbench::loadAverage()));
        }
    }
    return 0;
}
