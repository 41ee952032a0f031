// The archive service over a private queue on the real disk: planning, the extraction sequence with
// its conflicts (first in, first out), Replace bringing the originals back when the extraction did not
// fully succeed, and an extraction job that lands, records and undoes.

#include "ArchiveFixture.h"

#include "Core/Archive/ArchiveService.h"
#include "Core/Archive/SafePath.h"
#include "Core/Operations/FileOperationQueue.h"
#include "Core/Settings/AppSettings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QScopeGuard>

#include <sys/mount.h>


using namespace qm;
using namespace qmtest;
using Entry = ZipWriter::Entry;

namespace {

// A private queue, a service wired to it and a fresh temporary folder for one test. The member
// order matters: members are built in declaration order and destroyed in reverse, so the queue
// whose address the service holds exists before the service and outlives it.
struct ServiceFixture {
    FileOperationQueue queue{[] {
        auto env = FileOperationQueue::Environment::standard();
        // A fixed limit keeps the number of remembered records independent of any setting; the
        // tests below read their results out of this history.
        env.historyLimit = [] { return 200; };
        return env;
    }()};
    ArchiveService service{[this] {
        ArchiveService::Environment env = ArchiveService::Environment::standard();
        env.queue = &queue;
        return env;
    }()};
    QString folder = makeTempDir(QStringLiteral("service"));

    QString path(const QString& name) const { return folder + QLatin1Char('/') + name; }
    // Writes the entries as an archive directly inside the fixture's folder and returns its full
    // path, so "beside the archive" means that folder.
    QString archive(const QString& name, QList<Entry> entries) const
    {
        ZipWriter z;
        z.entries = std::move(entries);
        z.write(path(name));
        return path(name);
    }
    // Waits up to 30 seconds for quiet and returns false on timeout. The global pool is drained
    // last: `&&` stops early, so that happens only once the queue has neither an active job nor an
    // undo under way.
    bool settle()
    {
        return waitUntil([&] { return !queue.hasActive() && queue.undoing().isEmpty() && drainGlobalPool(); },
                         std::chrono::seconds(30));
    }
};

// A failed read gives an empty inspection instead of a null dereference, so the caller's
// expectations fail and the test run goes on.
ArchiveInspection inspected(const QString& archive)
{
    const auto read = ArchiveService::read(archive);
    return valueOf(read) ? *valueOf(read) : ArchiveInspection{};
}

} // namespace

// The paths point at nothing the test creates, so the name has to decide. The upper-case
// extensions show that case is ignored, and .docx and .epub are refused although such files are
// zip containers inside.
TEST(ArchiveServiceTest, RecognisesArchivesByNameOnly)
{
    const struct { const char* path; bool archive; } cases[] = {
        {"/x/Photos.ZIP", true}, {"/x/plugin.VSIX", true}, {"/x/notes.txt", false}, {"/x/report.docx", false},
        {"/x/book.epub", false}, {"/x/lib.whl", true}, {"/x/noext", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ArchiveService::isExtractable(QString::fromUtf8(c.path)), c.archive);
    }
    // The trailing slash marks a folder, which is dropped from the list even though its name ends
    // in ".zip".
    EXPECT_TRUE(ArchiveService::archives({QStringLiteral("/x/folder.zip/")}).isEmpty());
}

// Checks where a plan puts an archive's contents and what it reports as being in the way, then the
// room it asks for. The steps build on each other: folders and files made for one plan are still
// there for the next.
TEST(ArchiveServiceTest, PlansWrapConflictsAndKeepBoth)
{
    ServiceFixture f;
    // Two items at the top level call for a wrapper folder named after the archive, while the
    // single top folder of src.zip serves as its own.
    const QString report = f.archive(QStringLiteral("Report.zip"), {Entry::file("a.txt", "a"), Entry::file("b.txt", "b")});
    const QString src = f.archive(QStringLiteral("src.zip"), {Entry::folder("src/"), Entry::file("src/main.c", "int")});
    const ArchiveInspection r = inspected(report);

    ExtractionPlan p = ArchiveService::plan(r, ExtractionDestination::besideArchive());
    EXPECT_EQ(p.destinationRoot, f.path(QStringLiteral("Report")));
    EXPECT_TRUE(p.conflicts.isEmpty());
    EXPECT_TRUE(p.createdDestination);
    // With the wrapper folder already on disk the same request reports it as the one conflict, and
    // the destination no longer counts as created by the run. The extractor is told that flag.
    QDir().mkpath(f.path(QStringLiteral("Report")));
    p = ArchiveService::plan(r, ExtractionDestination::besideArchive());
    EXPECT_EQ(p.conflicts, QStringList{f.path(QStringLiteral("Report"))});
    EXPECT_FALSE(p.createdDestination);

    // The root is the containing folder itself: "src" comes out of the archive, so a wrapper would
    // only give src/src.
    const ExtractionPlan single = ArchiveService::plan(inspected(src), ExtractionDestination::besideArchive());
    EXPECT_EQ(single.destinationRoot, f.folder);
    EXPECT_TRUE(single.conflicts.isEmpty());

    // Written in the order b, a, while the expected conflicts read a, b: the list does not follow
    // the order in which the files appeared on disk. Without a wrapper, each item that is in the
    // way is named separately.
    writeFile(f.path(QStringLiteral("b.txt")), "mine");
    writeFile(f.path(QStringLiteral("a.txt")), "mine");
    const ExtractionPlan here = ArchiveService::plan(r, ExtractionDestination::hereBeside());
    EXPECT_EQ(here.conflicts, (QStringList{f.path(QStringLiteral("a.txt")), f.path(QStringLiteral("b.txt"))}));

    // Room: the margin is 16 MiB over what the archive expands to; exactly that is enough.
    ExtractionPlan big = here;
    // 100,000,000 + 16,777,216 = 116,777,216 bytes needed, so the first value below just suffices
    // and the second, one byte less, falls short.
    big.uncompressedBytes = 100000000;
    for (const std::int64_t free : {std::int64_t(116777216), std::int64_t(116777215)}) {
        ArchiveService::Environment env;
        env.queue = &f.queue;
        // The lambda captures `free` by value, because the service keeps the function and calls it
        // later from its own environment.
        env.volumes.freeSpace = [free](const QString&) { return std::optional<std::int64_t>(free); };
        ArchiveService service(env);
        EXPECT_EQ(service.spaceShortfall(big).has_value(), free == 116777215) << free;
    }
}

// Three archives in one request, each into its own wrapper folder. "one" lands at once, "two"
// meets an existing folder and asks, and "three" must stay untouched until that question is
// answered.
TEST(ArchiveServiceTest, AConflictOnTheSecondOfThreeArchivesWaitsAndTheThirdFollowsTheAnswer)
{
    ServiceFixture f;
    const QString one = f.archive(QStringLiteral("one.zip"), {Entry::file("1.txt", "1"), Entry::file("x.txt", "x")});
    const QString two = f.archive(QStringLiteral("two.zip"), {Entry::file("2.txt", "2"), Entry::file("y.txt", "y")});
    const QString three = f.archive(QStringLiteral("three.zip"), {Entry::file("3.txt", "3"), Entry::file("z.txt", "z")});
    QDir().mkpath(f.path(QStringLiteral("two")));
    // A second request meets its own conflict while the first waits: both are kept, in order.
    const QString other = f.archive(QStringLiteral("other.zip"), {Entry::file("o.txt", "o"), Entry::file("p.txt", "p")});
    QDir().mkpath(f.path(QStringLiteral("other")));

    f.service.extract({one, two, three}, ExtractionDestination::into(f.folder, true));
    // Waiting for the first question before sending the second request fixes which conflict is at
    // the head of the line.
    ASSERT_TRUE(waitUntil([&] { return f.service.conflict().has_value(); }));
    f.service.extract({other}, ExtractionDestination::into(f.folder, true));
    ASSERT_TRUE(waitUntil([&] { return f.service.waitingConflicts() == 2; }));
    // An unanswered conflict is not an active job, so the queue can come to rest while both
    // questions are open. Only then does the absence of "three" prove that it is being held back
    // and not merely slow.
    ASSERT_TRUE(f.settle());
    EXPECT_TRUE(QFileInfo::exists(f.path(QStringLiteral("one/1.txt"))));
    EXPECT_FALSE(QFileInfo::exists(f.path(QStringLiteral("three"))));
    EXPECT_EQ(f.service.conflict()->plan.archive, two);
    EXPECT_EQ(f.service.conflict()->remaining, QStringList{three});

    // Answering the first question brings the second request's conflict forward straight away, as
    // the next line reads it without waiting. Cancelling that one must not disturb the first
    // request, which still has "three" to do.
    f.service.resolve(ConflictResolution::keepBoth);
    EXPECT_EQ(f.service.conflict()->plan.archive, other);
    f.service.cancelConflict();
    // "three" is last in its request, so its file together with an idle queue shows that "two" has
    // been dealt with as well.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(f.path(QStringLiteral("three/3.txt"))) && !f.queue.hasActive(); },
                          std::chrono::seconds(30)));
    // Keep Both writes to a numbered sibling, "two 2", and leaves the existing empty folder as it
    // was.
    EXPECT_TRUE(QFileInfo::exists(f.path(QStringLiteral("two 2/2.txt"))));
    EXPECT_TRUE(QDir(f.path(QStringLiteral("two"))).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(f.path(QStringLiteral("other/o.txt"))));
}

// Follows one job from request to history record to undo, then a second one that cannot succeed.
TEST(ArchiveServiceTest, AnExtractionJobLandsRecordsAndUndoes)
{
    ServiceFixture f;
    const QString zip = f.archive(QStringLiteral("pair.zip"), {Entry::file("a/1.txt", "1"), Entry::file("b/2.txt", "2")});
    f.service.extract({zip}, ExtractionDestination::hereBeside());
    // The record in the history is the sign that the job is over; an idle queue could also mean
    // that it has not started yet.
    ASSERT_TRUE(waitUntil([&] { return !f.queue.history().isEmpty(); }, std::chrono::seconds(30)));
    // Taken as a copy, so the record's id and pairs stay valid when the undo below changes the
    // history.
    const OperationRecord record = f.queue.history().first();
    EXPECT_EQ(record.kind, FileOperationKind::extract);
    // One pair for each top-level item, not for each file: the folders "a" and "b" are recorded,
    // and the files inside go with them when the extraction is undone.
    ASSERT_EQ(record.landed.size(), 2);
    EXPECT_EQ(record.landed[0], (LandedPair{zip, f.path(QStringLiteral("a"))}));
    EXPECT_EQ(record.landed[1], (LandedPair{zip, f.path(QStringLiteral("b"))}));
    f.queue.undo(record.id);
    ASSERT_TRUE(f.settle());
    EXPECT_FALSE(QFileInfo::exists(f.path(QStringLiteral("a"))));
    EXPECT_FALSE(QFileInfo::exists(f.path(QStringLiteral("b"))));
    // Undo removes what landed and leaves the source archive alone.
    EXPECT_TRUE(QFileInfo::exists(zip));

    // A damaged archive fails its job with the archive's message and nothing to undo.
    writeFile(f.path(QStringLiteral("broken.zip")), "not a zip at all, not even close");
    f.service.extract({f.path(QStringLiteral("broken.zip"))}, ExtractionDestination::hereBeside());
    ASSERT_TRUE(waitUntil([&] { return f.queue.hasNotice(); }, std::chrono::seconds(30)));
    EXPECT_EQ(f.queue.notice()->title, QStringLiteral("Couldn\u2019t extract \u201cbroken.zip\u201d"));
    EXPECT_EQ(f.queue.notice()->reasons, QStringList{ArchiveError::invalid().message()});
}

// The user answers Replace, the originals make way, and then the write fails for lack of room. The
// folder must end up exactly as it was, with a failed extraction in the history.
TEST(ArchiveServiceTest, ReplaceOnAVolumeThatFillsGivesTheOriginalsBack)
{
    ServiceFixture f;
    const QString volume = f.path(QStringLiteral("volume"));
    QDir().mkpath(volume);
    // A small tmpfs where the run may mount one; else a file-size limit fails the big write the same way.
    const bool mounted = ::mount("tmpfs", QFile::encodeName(volume).constData(), "tmpfs", 0, "size=1m") == 0;
    // Declared after the fixture and before the service, so it runs once the service is gone and
    // while the temporary folder still exists. MNT_DETACH lets the unmount go through even if
    // something still holds the volume open.
    const auto unmount = qScopeGuard([&] { if (mounted) ::umount2(QFile::encodeName(volume).constData(), MNT_DETACH); });
    std::optional<FileSizeLimit> limit;
    if (!mounted) {
        limit.emplace(512 * 1024);
        if (!limit->isSet())
            GTEST_SKIP() << "neither a tmpfs nor a file-size limit can be had here";
    }
    writeFile(volume + QStringLiteral("/Report/original.txt"), "the user's own");
    QByteArray noise(2 * 1024 * 1024, '\0');
    // Pseudo-random bytes from a fixed start, the same on every run: the 32-bit state wraps around
    // and its top byte is kept. The first state is 7 * 1664525 + 1013904223 = 1025555898, which
    // gives the byte 61. Compression could not squeeze such data into the small volume.
    std::uint32_t x = 7;
    for (char& c : noise)
        c = char((x = x * 1664525u + 1013904223u) >> 24);
    const QString zip = f.archive(QStringLiteral("Report.zip"), {Entry::file("small.txt", "fits"), Entry::file("large.bin", noise)});

    ArchiveService::Environment env = ArchiveService::Environment::standard();
    env.queue = &f.queue;
    // One TiB passes the check for room, so the run is not refused up front and gets as far as
    // writing, which is where the failure has to happen.
    env.volumes.freeSpace = [](const QString&) { return std::optional<std::int64_t>(std::int64_t(1) << 40); }; // it claims room
    ArchiveService service(env);
    service.extract({zip}, ExtractionDestination::into(volume, true));
    ASSERT_TRUE(waitUntil([&] { return service.conflict().has_value(); }));
    service.resolve(ConflictResolution::replace);
    ASSERT_TRUE(waitUntil([&] {
        return readFileBytes(volume + QStringLiteral("/Report/original.txt")) == "the user's own" && !f.queue.hasActive()
            && f.queue.undoing().isEmpty();
    }, std::chrono::seconds(30)));
    // The whole tree is compared, so neither small.txt, which did fit, nor a piece of large.bin
    // may stay behind next to the original.
    EXPECT_EQ(Sandbox::treeOf(volume + QStringLiteral("/Report")), QStringList{QStringLiteral("original.txt")});
    bool aborted = false;
    // Searches the whole history instead of its first record, because the replacement and its
    // reversal may leave records of their own around the extraction's.
    for (const OperationRecord& r : f.queue.history())
        aborted = aborted || (r.kind == FileOperationKind::extract && r.failed > 0);
    EXPECT_TRUE(aborted);
}

// An archive named all dots and ".zip": its name without the extension is "", "." or "..", which as a
// wrapper folder is the container itself or the folder above it, and Merge spread the contents there.
TEST(ArchiveServiceTest, AWrapperFolderIsAlwaysAChildOfItsContainer)
{
    ServiceFixture f;
    const QString box = f.path(QStringLiteral("box"));
    const QString other = f.path(QStringLiteral("other"));
    QDir().mkpath(box);
    QDir().mkpath(other);
    const QList<Entry> entries = {Entry::file(".config/autostart/x.desktop", "[Desktop Entry]"), Entry::file("readme.txt", "r")};
    // Without the extension these names are "", ".", ".." and "...". The last would be a legal
    // folder name, yet it too is expected to become "Archive".
    for (const char* name : {".zip", "..zip", "...zip", "....zip"}) {
        SCOPED_TRACE(name);
        ZipWriter z;
        z.entries = entries;
        const QString archive = box + QLatin1Char('/') + QString::fromUtf8(name);
        ASSERT_TRUE(z.write(archive));
        // Planned both into the folder that holds the archive and into an empty one elsewhere,
        // since the result must not depend on the archive lying in the container.
        for (const QString& container : {box, other}) {
            const ExtractionPlan p = ArchiveService::plan(inspected(archive), ExtractionDestination::into(container, true));
            const QString leaf = p.destinationRoot.section(QLatin1Char('/'), -1);
            // Standardising resolves dot components, so a leaf of ".." would give the parent's
            // path and fail the comparison; only a true child comes through unchanged.
            EXPECT_EQ(SafePath::standardised(p.destinationRoot).toStdString(), (container + QLatin1Char('/') + leaf).toStdString());
            EXPECT_NE(leaf.toStdString(), ".");
            EXPECT_NE(leaf.toStdString(), "..");
            EXPECT_NE(p.destinationRoot.toStdString(), archive.toStdString());
            // Named as a folder, never as another archive (".. 2.zip" was drawn with an archive's icon).
            EXPECT_TRUE(leaf == QLatin1String("Archive") || leaf.startsWith(QLatin1String("Archive "))) << leaf.toStdString();
            // From the second round on, "box" already holds the folder extracted in the round
            // before. Having no conflict then means that a free, numbered name was picked, which
            // is why "Archive " with a suffix is accepted above.
            EXPECT_TRUE(p.conflicts.isEmpty()) << p.conflicts.join(QLatin1Char(' ')).toStdString();
        }
        // Extracted through the service, Merge answered to any question: nothing lands beside the box.
        const qsizetype before = f.queue.history().size();
        f.service.extract({archive}, ExtractionDestination::into(box, true));
        ASSERT_TRUE(waitUntil([&] { return f.service.conflict().has_value() || f.queue.history().size() > before; },
                              std::chrono::seconds(30)));
        if (f.service.conflict())
            f.service.resolve(ConflictResolution::merge);
        ASSERT_TRUE(f.settle());
        EXPECT_EQ(entryNames(f.folder).join(QLatin1Char(' ')).toStdString(), "box other");
        EXPECT_TRUE(entryNames(other).isEmpty());
    }
    // Asked by its own path, so the check holds whether or not a listing shows names that begin
    // with a dot.
    EXPECT_FALSE(QFileInfo::exists(f.path(QStringLiteral(".config"))));

    // The extractor itself never takes a destination that names a folder above.
    const auto read = ZipArchive::read(box + QStringLiteral("/...zip"));
    ASSERT_NE(valueOf(read), nullptr);
    // The upper folder with and without a trailing slash, and "/.", which names the box itself: a
    // final component made of dots is refused in each of these forms.
    for (const char* above : {"/..", "/../", "/."}) {
        SCOPED_TRACE(above);
        const auto refused = ZipExtractor::extract({box + QStringLiteral("/...zip"), box + QString::fromUtf8(above), {}, false},
                                                   valueOf(read)->summary, makeCancelToken(), {});
        EXPECT_NE(errorOf(refused), nullptr);
    }
    EXPECT_EQ(entryNames(f.folder).join(QLatin1Char(' ')).toStdString(), "box other");
}

// "Move the archive to the Trash after extracting": only an extraction that wrote everything lets the
// archive go; one that left an entry out, or was cancelled after it had written files, keeps it.
TEST(ArchiveServiceTest, TheArchiveGoesToTheTrashOnlyAfterACompleteExtraction)
{
    // The setting is shared by the whole process, so the guard turns it off again even when an
    // assertion leaves the test early.
    AppSettings::shared().setExtractTrashArchive(true);
    const auto off = qScopeGuard([] { AppSettings::shared().setExtractTrashArchive(false); });
    enum class End { complete, entryLeftOut, cancelled };
    const struct { const char* label; End end; bool trashed; } cases[] = {
        {"everything extracted", End::complete, true},
        {"an entry left out", End::entryLeftOut, false},
        {"cancelled", End::cancelled, false},
    };
    // Each case gets a new fixture, which means an empty history and an untouched pack.zip.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ServiceFixture f;
        QList<Entry> entries = {Entry::file("a.txt", "a"), Entry::file("b.txt", "b")};
        // The path climbs out of the destination, so the entry is left out while the two ordinary
        // files are still extracted.
        if (c.end == End::entryLeftOut)
            entries.append(Entry::file("../escape.txt", "x"));
        if (c.end == End::cancelled) {
            // 3 GiB of stored zeros (a sparse archive, holes written): long enough to be cancelled in.
            Entry big = Entry::file("big.bin", {});
            big.sparseZeros = std::int64_t(3) << 30;
            entries.append(big);
        }
        const QString zip = f.archive(QStringLiteral("pack.zip"), entries);
        f.service.extract({zip}, ExtractionDestination::into(f.folder, true));
        if (c.end == End::cancelled) {
            // A condition that also acts: once the extraction reports two items completed, as many
            // as the small files ahead of big.bin, it cancels the job. It returns at once, so the
            // loop does not go on over a list that the cancellation may have changed.
            const auto writingBig = [&] {
                for (const OperationJob& job : f.queue.jobs())
                    if (job.kind == FileOperationKind::extract && job.completed >= 2 && !isDone(job.state)) {
                        f.queue.cancel(job.id);
                        return true;
                    }
                return false;
            };
            ASSERT_TRUE(waitUntil(writingBig, std::chrono::seconds(30)));
        }
        // A cancelled job need not leave a record, so for that case an idle queue ends the wait
        // too.
        ASSERT_TRUE(waitUntil([&] { return !f.queue.history().isEmpty() || (c.end == End::cancelled && !f.queue.hasActive()); },
                              std::chrono::seconds(30)));
        // The record alone does not show that the work following the extraction is over, so the
        // queue and the pool come to rest before the archive is looked for.
        ASSERT_TRUE(f.settle());
        EXPECT_EQ(!QFileInfo::exists(zip), c.trashed);
        // A left-out entry does not cost the others their place, but cancelling takes back even
        // a.txt, which had been written by then.
        EXPECT_EQ(QFileInfo::exists(f.path(QStringLiteral("pack/a.txt"))), c.end != End::cancelled);
    }
}
