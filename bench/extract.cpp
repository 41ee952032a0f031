// bench_extract: extraction of two archives beside unzip and bsdtar in the same run, in turns.
//   1. 1 GiB in large files (seven 128 MiB stored files of noise and one 128 MiB deflated text file)
//   2. 200,000 small files (60 to 400 bytes, half deflated) in 2,000 folders
// Each contestant extracts into an empty folder; figures are wall seconds (median of the rounds) and
// the peak resident memory of one run of ours (extraction in a child process, so its peak is its own).
// Usage: bench_extract [work folder] [rounds]  (default: a folder in /tmp, 3 rounds)
//        bench_extract --write-small|--write-large <archive>   (writes the set's archive, to time apart)
//        bench_extract --extract <archive> <folder>            (one extraction by ours, to time as a process)

#include "support/BenchSupport.h"
#include "support/ZipWriter.h"

#include "Core/Archive/ZipArchive.h"
#include "Core/Archive/ZipExtractor.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qm;
using Entry = qmtest::ZipWriter::Entry;

namespace {

QByteArray noise(qsizetype size, std::uint32_t seed)
{
    QByteArray out(size, Qt::Uninitialized);
    auto* words = reinterpret_cast<std::uint32_t*>(out.data());
    std::uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
    for (qsizetype i = 0; i < size / 4; ++i) {
        x ^= x << 13; x ^= x >> 7; x ^= x << 17;
        words[i] = std::uint32_t(x);
    }
    return out;
}

bool writeLarge(const QString& path)
{
    qmtest::ZipWriter zip;
    for (int i = 0; i < 7; ++i)
        zip.entries.append(Entry::file("large/noise-" + QByteArray::number(i) + ".bin", noise(128 << 20, i + 1)));
    QByteArray text;
    text.reserve(128 << 20);
    for (int line = 0; text.size() < (128 << 20); ++line)
        text += "line " + QByteArray::number(line) + ": the quick brown fox jumps over the lazy dog " + QByteArray::number(line * 7919 % 10007) + "\n";
    text.truncate(128 << 20);
    zip.entries.append(Entry::file("large/text.log", text, 8));
    return zip.write(path);
}

bool writeSmall(const QString& path)
{
    qmtest::ZipWriter zip;
    zip.entries.reserve(200000);
    zip.zip64Count = 200000; // past 65,535 entries the count lives in the zip64 end record
    for (int i = 0; i < 200000; ++i) {
        const QByteArray name = "small/d" + QByteArray::number(i / 100) + "/f" + QByteArray::number(i) + ".txt";
        QByteArray data = "file " + QByteArray::number(i) + " ";
        data += QByteArray(60 + (i * 37) % 340, char('a' + i % 26));
        zip.entries.append(Entry::file(name, data, i % 2 ? 8 : 0));
    }
    return zip.write(path);
}

void clear(const QString& folder)
{
    std::error_code ignored;
    std::filesystem::remove_all(QFile::encodeName(folder).toStdString(), ignored);
    QDir().mkpath(folder);
}

// Waits for a child that `timer` has been timing: its wall time, and its peak memory into `peakKiB`;
// none when it failed.
std::optional<double> reap(pid_t child, const QElapsedTimer& timer, long* peakKiB)
{
    int status = 0;
    rusage usage{};
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    if (peakKiB)
        *peakKiB = std::max(*peakKiB, usage.ru_maxrss);
    return timer.elapsed() / 1000.0;
}

// Runs ours in a child: its wall time and its own peak memory.
std::optional<double> ours(const QString& archive, const QString& into, long* peakKiB)
{
    QElapsedTimer timer;
    timer.start();
    std::fflush(stdout); // a child must not print what the parent had buffered
    const pid_t child = ::fork();
    if (child == 0) {
        const auto read = ZipArchive::read(archive);
        if (!valueOf(read))
            ::_exit(2);
        const auto done = ZipExtractor::extract({archive, into, {}, false}, valueOf(read)->summary, makeCancelToken(), {});
        ::_exit(valueOf(done) && valueOf(done)->skipped.isEmpty() ? 0 : 3);
    }
    return reap(child, timer, peakKiB);
}

std::optional<double> peakOf(const QString& program, const QStringList& args, long* peakKiB)
{
    QElapsedTimer timer;
    timer.start();
    std::fflush(stdout); // a child must not print what the parent had buffered
    const pid_t child = ::fork();
    if (child == 0) {
        std::vector<QByteArray> owned{program.toLocal8Bit()};
        for (const QString& a : args)
            owned.push_back(a.toLocal8Bit());
        std::vector<char*> argv;
        for (QByteArray& a : owned)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::freopen("/dev/null", "w", stdout);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    return reap(child, timer, peakKiB);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && (std::strcmp(argv[1], "--write-small") == 0 || std::strcmp(argv[1], "--write-large") == 0))
        return (argv[1][8] == 's' ? writeSmall : writeLarge)(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    if (argc == 4 && std::strcmp(argv[1], "--extract") == 0) {
        const QString archive = QString::fromLocal8Bit(argv[2]);
        const auto read = ZipArchive::read(archive);
        if (!valueOf(read))
            return 2;
        const auto done = ZipExtractor::extract({archive, QFileInfo(QString::fromLocal8Bit(argv[3])).absoluteFilePath(), {}, false}, valueOf(read)->summary, makeCancelToken(), {});
        return valueOf(done) && valueOf(done)->skipped.isEmpty() ? 0 : 3;
    }
    QTemporaryDir temp(QDir::tempPath() + QStringLiteral("/bench-extract-XXXXXX"));
    const QString work = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    QDir().mkpath(work);
    const bool haveUnzip = !QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty();
    const bool haveBsdtar = !QStandardPaths::findExecutable(QStringLiteral("bsdtar")).isEmpty();
    std::printf("load before: %s\n", qPrintable(qmbench::loadAverage()));

    const struct { const char* title; const char* file; bool (*make)(const QString&); } sets[] = {
        {"1 GiB in large files", "large.zip", writeLarge},
        {"200,000 small files", "small.zip", writeSmall},
    };
    for (const auto& set : sets) {
        const QString archive = work + QLatin1Char('/') + QLatin1String(set.file);
        if (!QFileInfo::exists(archive) && !set.make(archive)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(archive));
            return 1;
        }
        const QString into = work + QStringLiteral("/out");
        long peaks[3] = {0, 0, 0};
        const QStringList labels{QStringLiteral("quillmoor"), QStringLiteral("unzip"), QStringLiteral("bsdtar")};
        const auto byRound = qmbench::inTurns(QString::fromLatin1(set.title), labels, rounds, [&](int who) -> std::optional<double> {
            clear(into);
            ::sync(); // every contestant starts without the previous one's dirty pages
            switch (who) {
            case 0: return ours(archive, into, &peaks[0]);
            case 1: return haveUnzip ? peakOf(QStringLiteral("unzip"), {QStringLiteral("-qq"), QStringLiteral("-o"), archive, QStringLiteral("-d"), into}, &peaks[1]) : std::nullopt;
            default: return haveBsdtar ? peakOf(QStringLiteral("bsdtar"), {QStringLiteral("-xf"), archive, QStringLiteral("-C"), into}, &peaks[2]) : std::nullopt;
            }
        });
        qmbench::reportTurns(QString::fromLatin1(set.title), labels, byRound, QStringLiteral("s"));
        for (int i = 0; i < 3; ++i)
            qmbench::report(QString::fromLatin1(set.title) + QStringLiteral(" peak memory, ") + labels[i], peaks[i] / 1024.0, QStringLiteral("MiB"));
        clear(into);
    }
    std::printf("load after: %s\n", qPrintable(qmbench::loadAverage()));
    return 0;
}
