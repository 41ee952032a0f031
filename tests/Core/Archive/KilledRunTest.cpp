// An extraction killed midway (kill -9 in a child process, at a chosen point of its progress): what it
// leaves is hidden under a copy's tagged temporary name that the launch's sweep of leftovers takes,
// never a link leading out or a folder that looks complete; a run into a folder that was already
// there is told at the next start.

#include "ArchiveFixture.h"

#include "Core/Archive/ArchiveService.h"
#include "Core/Archive/SafePath.h"
#include "Core/Archive/UnfinishedExtractions.h"
#include "Core/Operations/FileOperationQueue.h"
#include "Platform/TransferLeftovers.h"

#include <QDirIterator>

#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qm;
using namespace qmtest;
using Entry = ZipWriter::Entry;

namespace {

// Extracts the sandbox's archive in a child process that kills itself when `killAt` says so.
bool killedRunExtractsUntil(const Sandbox& box, bool createdDestination, bool unnamedFiles,
                            const std::function<bool(const ExtractionProgress&)>& killAt)
{
    const auto read = ZipArchive::read(box.archive);
    if (!valueOf(read))
        return false;
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        ZipExtractor::Environment env = ZipExtractor::Environment::standard();
        env.progressInterval = std::chrono::milliseconds(0);
        env.unnamedFiles = unnamedFiles;
        ZipExtractor::extract({box.archive, box.root, {}, createdDestination}, valueOf(read)->summary, makeCancelToken(),
                              [&](const ExtractionProgress& p) { if (killAt(p)) ::kill(::getpid(), SIGKILL); }, env);
        ::_exit(0);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// Every link below `root` that leads outside it.
QStringList killedRunLinksLeadingOut(const QString& root)
{
    QStringList out;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (QFileInfo(path).isSymLink() && !SafePath::linkResolvesInside(path, root))
            out.append(path);
    }
    return out;
}

// The tree without a copy's hidden temporary items: what a person sees.
QStringList killedRunVisible(const QStringList& tree)
{
    QStringList out;
    for (const QString& item : tree)
        if (!item.section(QLatin1Char('/'), -1).startsWith(QString::fromLatin1(TransferLeftovers::prefix())))
            out.append(item);
    return out;
}

std::string killedRunShown(const QStringList& items)
{
    return items.join(QStringLiteral(", ")).toStdString();
}

Entry killedRunSparse(const char* name)
{
    Entry big = Entry::file(name, {});
    big.sparseZeros = std::int64_t(4) << 20;
    return big;
}

} // namespace

TEST(KilledExtraction, LeavesOnlyTaggedTemporariesThatTheLaunchSweeps)
{
    const auto writing = [](const char* name) {
        return [name](const ExtractionProgress& p) { return p.currentName == QLatin1String(name) && p.bytes > 4; };
    };
    const struct Case {
        const char* label;
        QList<Entry> entries;
        bool rootThere;      // merging into an existing folder
        bool unnamedFiles;   // false: a file system without O_TMPFILE
        std::function<bool(const ExtractionProgress&)> killAt;
        QStringList after;   // what the root holds once the leftovers are swept
    } cases[] = {
        {"a file being written without O_TMPFILE", {Entry::file("done.txt", "done"), killedRunSparse("big.bin")}, true, false,
         writing("big.bin"), {QStringLiteral("done.txt")}},
        // c -> x/.. stays inside until x -> . exists; killed before the links' final check.
        {"the links phase", {Entry::link("c", "x/.."), Entry::link("x", "."), Entry::link("z", "good.txt"), Entry::file("good.txt", "fine")},
         true, true, [](const ExtractionProgress& p) { return p.currentName == QLatin1String("z"); }, {QStringLiteral("good.txt")}},
        {"a new root, a file being written", {Entry::file("done.txt", "done"), killedRunSparse("big.bin")}, false, true,
         writing("big.bin"), {}},
        {"a new root without O_TMPFILE", {Entry::file("done.txt", "done"), killedRunSparse("big.bin")}, false, false,
         writing("big.bin"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Sandbox box;
        ZipWriter z;
        z.entries = c.entries;
        ASSERT_TRUE(box.write(z));
        if (c.rootThere)
            QDir().mkpath(box.root);
        ASSERT_TRUE(killedRunExtractsUntil(box, !c.rootThere, c.unnamedFiles, c.killAt)) << "the child finished before it was killed";

        // Nothing leads out, and no folder of the destination's name shows up half filled.
        EXPECT_EQ(QFileInfo::exists(box.root), c.rootThere);
        if (c.rootThere) {
            EXPECT_EQ(killedRunShown(killedRunLinksLeadingOut(box.root)), "");
            EXPECT_EQ(killedRunShown(killedRunVisible(box.tree())), killedRunShown(c.after));
        }
        // The launch after the kill sweeps what the run left.
        TransferLeftovers::sweepRecorded();
        EXPECT_EQ(killedRunShown(box.tree()), killedRunShown(c.after));
        EXPECT_TRUE(box.outsideUntouched());
    }
}

TEST(KilledExtraction, IntoAFolderThatWasThereIsToldAtTheNextStart)
{
    FileOperationQueue queue;
    ArchiveService::Environment env = ArchiveService::Environment::standard();
    env.queue = &queue;
    ArchiveService service(env);
    (void)UnfinishedExtractions::collect();

    Sandbox box;
    ZipWriter z;
    z.entries = {Entry::file("done.txt", "done"), killedRunSparse("big.bin")};
    ASSERT_TRUE(box.write(z));
    QDir().mkpath(box.root);
    // A run that ends, and one still going (this process's), leave nothing to tell.
    ASSERT_NE(valueOf(box.extract(ZipExtractor::Environment::standard(), makeCancelToken(), false)), nullptr);
    const auto live = UnfinishedExtractions::begin(UnfinishedExtractions::folder(), box.root, box.archive);
    ASSERT_TRUE(live);
    EXPECT_EQ(UnfinishedExtractions::collect(), QList<UnfinishedExtractions::Record>());

    ASSERT_TRUE(killedRunExtractsUntil(box, false, true, [](const ExtractionProgress& p) { return p.bytes > 4; }));
    service.reportUnfinished();
    ASSERT_TRUE(waitUntil([&] { return queue.hasNotice(); }, std::chrono::seconds(30)));
    EXPECT_EQ(queue.notice()->title, QStringLiteral("Extracting \u201ctest.zip\u201d didn\u2019t finish"));
    EXPECT_EQ(queue.notice()->reasons,
              QStringList{QStringLiteral("\u201csandbox\u201d may hold only part of \u201ctest.zip\u201d: Quillmoor stopped while extracting it.")});
    // Told once.
    EXPECT_EQ(UnfinishedExtractions::collect(), QList<UnfinishedExtractions::Record>());
}

TEST(KilledExtraction, RecordsThatAreLinksFifosOrGarbageAreNeverBelieved)
{
    const QString records = makeTempDir(QStringLiteral("records"));
    const QString victim = makeTempDir(QStringLiteral("victim")) + QStringLiteral("/victim.txt");
    // The victim holds a well-formed record: read through the link, it would be believed.
    ASSERT_TRUE(writeFile(victim, QByteArray("/home/someone\0/home/someone/a.zip\0", 34)));
    const QByteArray dir = QFile::encodeName(records);
    ASSERT_EQ(::symlink(QFile::encodeName(victim).constData(), (dir + "/extraction-link").constData()), 0);
    ASSERT_EQ(::mkfifo((dir + "/extraction-fifo").constData(), 0600), 0);
    ASSERT_TRUE(writeFile(records + QStringLiteral("/extraction-garbage"), "not a record"));
    const timespec old[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir + "/extraction-garbage").constData(), old, 0), 0);
    ASSERT_TRUE(writeFile(records + QStringLiteral("/extraction-young"), ""));

    EXPECT_EQ(UnfinishedExtractions::collect(records), QList<UnfinishedExtractions::Record>());
    EXPECT_EQ(entryNames(records).join(QLatin1Char(' ')).toStdString(), "extraction-fifo extraction-link extraction-young");
    EXPECT_EQ(readFileBytes(victim).size(), 34);
}
