// Builds a synthetic home-like tree for the index benchmark: N files across M folders, with realistic
// folder and file names, extensions and a long-tailed size distribution. Files are sparse (their size
// is set, no data is written), so a million files take little disk; modification dates spread over
// the past years.
//
//   bench_treegen <folder> [files=1000000] [folders=100000] [seed=1]

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

// Makes all folders first, then scatters the files over them, setting each file's length and dates
// while it is open. All choices draw from one seeded generator, so with the same standard library
// the same arguments give the same tree; only the dates move, being counted back from the current
// time. The first failing system call ends the run and leaves what was made so far in place.
const char* const folderWords[] = {"Projects", "src", "docs", "assets", "Photos", "2021", "2022", "2023", "Invoices",
                                   "Music", "Album", "Drafts", "lib", "test", "images", "notes", "Archive",
                                   "Reports", "scripts", "data", "Holiday", "Work", "Clients", "backup", "exports"};

// The weight is a share relative to the table's sum, not a percentage: the weights add up to 91.5,
// so jpg with 12 makes up about 13 % of the files. An empty ext gives a name without a dot.
struct Kind {
    const char* ext;
    double medianBytes;
    double weight;
};

const Kind kinds[] = {
    {"txt", 2e3, 8},  {"md", 4e3, 6},    {"pdf", 3e5, 6},  {"docx", 6e4, 4}, {"xlsx", 4e4, 3},
    {"jpg", 2.5e6, 12}, {"png", 4e5, 8}, {"heic", 2e6, 3}, {"mp3", 5e6, 4},  {"flac", 3e7, 1},
    {"mp4", 8e7, 1},  {"mov", 2e8, 0.5}, {"zip", 2e7, 1},  {"cpp", 8e3, 8},  {"h", 3e3, 6},
    {"py", 5e3, 5},   {"js", 6e3, 6},    {"json", 2e3, 5}, {"csv", 5e4, 2},  {"log", 1e4, 1},
    {"", 1e3, 1},
};

const char* const stems[] = {"report", "IMG_", "notes", "invoice", "main", "index", "Screenshot 2024-03-0",
                             "track", "draft", "summary", "photo", "budget", "test_", "util", "README", "data"};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder> [files] [folders] [seed]\n", argv[0]);
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    const long files = argc > 2 ? std::atol(argv[2]) : 1000000;
    const long folders = argc > 3 ? std::atol(argv[3]) : 100000;
    std::mt19937_64 rng(argc > 4 ? std::atol(argv[4]) : 1);
    if (!QDir().mkpath(root)) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }

    // Folders: each new one goes below a random earlier one, biased to shallow trees (depth <= 8).
    std::vector<QString> paths{root};
    // Runs parallel to paths: depth[n] belongs to paths[n], so both must grow together. The root
    // has depth 0.
    std::vector<int> depth{0};
    std::uniform_int_distribution<int> word(0, int(std::size(folderWords)) - 1);
    // Starts at 1 because the root is the first folder: 100,000 folders means 99,999 new ones.
    for (long i = 1; i < folders; ++i) {
        std::size_t parent;
        // Draws again while the parent is at depth 8, so no folder lies deeper than that. The loop
        // can end because the root always qualifies.
        do {
            parent = std::uniform_int_distribution<std::size_t>(0, paths.size() - 1)(rng);
        } while (depth[parent] >= 8);
        // The running number makes each name unique, as in "src 42", so two folders of one run
        // can't clash. A folder already there under the same path makes mkdir fail and stops the
        // run.
        const QString path = paths[parent] + u'/' + QString::fromLatin1(folderWords[word(rng)]) + u' '
                             + QString::number(i);
        if (::mkdir(QFile::encodeName(path).constData(), 0755) != 0) {
            std::perror("mkdir");
            return 1;
        }
        paths.push_back(path);
        depth.push_back(depth[parent] + 1);
    }

    std::vector<double> weights;
    for (const Kind& k : kinds)
        weights.push_back(k.weight);
    // Returns a position in the weights, which is used as an index into kinds, so the two must
    // keep the same order.
    std::discrete_distribution<int> pickKind(weights.begin(), weights.end());
    std::uniform_int_distribution<int> pickStem(0, int(std::size(stems)) - 1);
    std::uniform_int_distribution<std::size_t> pickFolder(0, paths.size() - 1);
    // A factor with median e^0 = 1, so medianBytes stays the median. About two thirds of the draws
    // lie between 0.30 and 3.32 (e^-1.2 and e^1.2): for txt, roughly 600 to 6,600 bytes, with a
    // long tail above.
    std::lognormal_distribution<double> spread(0.0, 1.2);
    long long total = 0;
    for (long i = 0; i < files; ++i) {
        const Kind& k = kinds[pickKind(rng)];
        // The file's number keeps names apart even when two files share a stem and a folder.
        QString name = QString::fromLatin1(stems[pickStem(rng)]) + QString::number(i);
        if (*k.ext)
            name += u'.' + QString::fromLatin1(k.ext);
        const QByteArray path = QFile::encodeName(paths[pickFolder(rng)] + u'/' + name);
        // About one file in 50 is empty; the others get their kind's median times the random
        // factor, cut to whole bytes.
        const long long bytes = (rng() % 50 == 0) ? 0 : (long long)(k.medianBytes * spread(rng));
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::ftruncate(fd, bytes) != 0) {
            std::perror(path.constData());
            return 1;
        }
        // Modification dates spread over the past years, most of them months old.
        const double ageDays = std::min(3650.0, std::exponential_distribution<double>(1.0 / 300.0)(rng));
        // The first entry is the access time, set to now, the second the modification time. Ages
        // average 300 days, with half under about 208, and are capped at 3,650. The times are set
        // after ftruncate, which would otherwise move the modification date to the present.
        struct timespec times[2];
        clock_gettime(CLOCK_REALTIME, &times[0]);
        times[1].tv_sec = times[0].tv_sec - time_t(ageDays * 86400.0);
        times[1].tv_nsec = 0;
        ::futimens(fd, times);
        ::close(fd);
        // Adds up the lengths the files claim, not the disk space they occupy.
        total += bytes;
    }
    std::printf("created %ld files in %ld folders under %s, %lld bytes (sparse)\n", files, folders, argv[1], total);
    return 0;
}
