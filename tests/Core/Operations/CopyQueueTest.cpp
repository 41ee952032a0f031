/*
 * Exercises the copy queue from adding paths to pasting them, against a private defaults file and
 * a recorded job submission. Paths go in through add() or through a list written to the defaults
 * before the queue is made; they leave by removal, pruning or an accepted paste, and a relocation
 * rewrites them. Changes reach the defaults as queued writes, so a test calls drainWrites() before
 * it reads the stored list back. Two tests step outside this setup: one submits to a real file
 * operation queue, the other uses the shared queue.
 */
#include "QueueFixture.h"

#include "Core/Operations/CopyQueue.h"
#include "Core/Operations/PathRelocation.h"
#include "Core/Settings/StoreFormat.h"
#include "Platform/Defaults.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using qm::CopyQueue;
using qm::CopyQueueEntry;

namespace {

// A private user-defaults file, fake job submission, the real recursion test and fixed mounts.
class CopyQueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = qmtest::makeTempDir(QStringLiteral("copyqueue"));
        reopenDefaults();
        // The fake records the request even when it refuses, so a test that expects no submission
        // has to clear the record first. With refuse set it answers with no job, otherwise with
        // the fixture's one id.
        services.submitCopy = [this](const QStringList& paths, const QString& folder) -> std::optional<QUuid> {
            submitted.append(paths);
            submittedTo = folder;
            return refuse ? std::nullopt : std::optional<QUuid>(jobId);
        };
        services.wouldRecurse = CopyQueue::Services::standard().wouldRecurse;
        // The mounts are read through the fixture at each call, so a test can fill them in after
        // SetUp.
        services.mounts = [this] { return mounts; };
        // A half is exact in binary, so the tests can compare the time with plain equality.
        services.now = [] { return 800000000.5; };
    }

    // The old store is destroyed before the new one opens the same file, so what the new one reads
    // has come through the file, as after a restart. A queue made over the old store has to be
    // gone by then.
    void reopenDefaults()
    {
        m_defaults.reset();
        m_defaults = std::make_unique<qm::Defaults>(dir + QStringLiteral("/defaults.plist"));
    }
    qm::Defaults& defaults() { return *m_defaults; }
    std::unique_ptr<CopyQueue> make() { return std::make_unique<CopyQueue>(defaults(), services); }

    QString file(const QString& relative)
    {
        const QString path = dir + QLatin1Char('/') + relative;
        EXPECT_TRUE(qmtest::writeFile(path, "x"));
        return path;
    }
    // The stored list as JSON objects.
    QJsonArray stored() { return QJsonDocument::fromJson(defaults().dataValue(CopyQueue::key).value_or("")).array(); }
    static QStringList pathsOf(const CopyQueue& queue) { return queue.pathList(); }
    // Prunes and waits for the number of dropped entries. The start value -1 means that no signal
    // has come, since 0 is a real answer. The connection is made before prune() so an immediate
    // signal is not missed, and it is cut before returning because the lambda writes to a local
    // variable.
    int runPrune(CopyQueue& queue)
    {
        int dropped = -1;
        const auto link = QObject::connect(&queue, &CopyQueue::pruned, [&](int n) { dropped = n; });
        queue.prune();
        EXPECT_TRUE(qmtest::waitUntil([&] { return dropped >= 0; }));
        QObject::disconnect(link);
        return dropped;
    }

    QString dir;
    CopyQueue::Services services;
    qm::VanishedPaths::Mounts mounts;
    QList<QStringList> submitted;
    QString submittedTo;
    QUuid jobId = QUuid::createUuid();
    bool refuse = false;

private:
    std::unique_ptr<qm::Defaults> m_defaults;
};

} // namespace

TEST_F(CopyQueueTest, AddQueuesEachExistingPathOnce)
{
    const QString a = file("a.txt");
    const QString b = file("b.txt");
    const QString folder = dir + "/folder";
    ASSERT_TRUE(QDir().mkpath(folder));
    auto queue = make();

    // The three calls offer seven paths. The repeated a, the later b and the two missing paths
    // fall out, leaving a, b and the folder in the order they were first added.
    queue->add({a, b, a, folder});   // the same file twice within one call
    queue->add({b});                 // and again later
    queue->add({dir + "/missing", dir + "/gone/deeper"});
    queue->drainWrites();
    EXPECT_EQ(pathsOf(*queue), (QStringList{a, b, folder}));
    EXPECT_EQ(stored().size(), 3);
    EXPECT_TRUE(queue->contains(b));
    EXPECT_EQ(queue->entries()[0].added, 800000000.5);

    // Removing by path or id keeps the order of the rest and writes.
    queue->remove(b);
    // With b gone, index 0 is a, so removing by its id leaves only the folder.
    queue->remove(queue->entries()[0].id);
    queue->drainWrites();
    EXPECT_EQ(pathsOf(*queue), QStringList{folder});
    EXPECT_FALSE(queue->contains(b));
    ASSERT_EQ(stored().size(), 1);
    EXPECT_EQ(stored()[0].toObject().value("path").toString(), folder);
}

TEST_F(CopyQueueTest, StoredListUsesUpperCaseIdsAndSecondsSince2001AndSurvivesARestart)
{
    const QString a = file("a");
    // A list as another writer stored it: 2001-epoch dates, an upper-case and a lower-case id.
    const QString upper = "0F3A9C2E-1B4D-4E5F-8A6B-7C8D9E0F1A2B";
    const QString lower = "a0b1c2d3-e4f5-4a6b-8c7d-9e0f1a2b3c4d";
    // The first date has a quarter as its fraction, which a double holds exactly, so reading,
    // writing and reading again must give the same number.
    const QJsonArray foreign{QJsonObject{{"id", upper}, {"path", a}, {"added", 724000000.25}},
                             QJsonObject{{"id", lower}, {"path", "/elsewhere/b"}, {"added", 1.0}}};
    defaults().setValue(CopyQueue::key, QJsonDocument(foreign).toJson());
    auto queue = make();
    ASSERT_EQ(queue->entries().size(), 2);
    EXPECT_EQ(queue->entries()[0].id, QUuid::fromString(upper));
    EXPECT_EQ(queue->entries()[0].added, 724000000.25);
    EXPECT_EQ(queue->entries()[1].id, QUuid::fromString(lower));
    EXPECT_TRUE(queue->keepsAfterPaste()) << "keep defaults to on";

    queue->setKeepsAfterPaste(false);
    queue->remove(QString("/elsewhere/b"));
    queue->drainWrites();
    const QByteArray raw = *defaults().dataValue(CopyQueue::key);
    EXPECT_TRUE(raw.contains(upper.toUtf8()));
    // QJsonDocument writes slashes as they are. The stored text must have them escaped as "\/", so
    // this looks at the raw bytes; parsing them would hide the difference.
    EXPECT_TRUE(raw.contains("\\/")) << raw.constData();
    ASSERT_EQ(stored().size(), 1);
    EXPECT_EQ(stored()[0].toObject().value("added").toDouble(), 724000000.25);

    // The queue goes first because it was made over the store that reopenDefaults() destroys.
    queue.reset();
    reopenDefaults();
    auto again = make();
    EXPECT_EQ(pathsOf(*again), QStringList{a});
    EXPECT_FALSE(again->keepsAfterPaste());
    EXPECT_EQ(defaults().boolValue(CopyQueue::keepKey), false);
}

TEST_F(CopyQueueTest, UnreadableDataGivesAnEmptyQueueAndIsCopiedAsideOnlyOnce)
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const struct {
        const char* name;
        QVariant data;
    } cases[] = {
        {"not json", QByteArray("{{{")},
        {"an object, not an array", QByteArray(R"({"id":"x"})")},
        {"an entry lacks added", QByteArray(R"([{"id":")" + id.toUtf8() + R"(","path":"/a"}])")},
        {"added is text", QByteArray(R"([{"id":")" + id.toUtf8() + R"(","path":"/a","added":"now"}])")},
        {"the id is no uuid", QByteArray(R"([{"id":"nope","path":"/a","added":1}])")},
        {"a string instead of data", QString("[]")},
    };
    const QString aside = CopyQueue::key + ".unreadable";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An existing copy is never overwritten, so it is removed before each case. Otherwise the
        // first case's data would stay there and the later comparisons would fail.
        defaults().remove(aside);
        defaults().setValue(CopyQueue::key, c.data);
        auto queue = make();
        EXPECT_TRUE(queue->entries().isEmpty());
        EXPECT_EQ(defaults().value(aside), c.data);
        EXPECT_EQ(defaults().value(CopyQueue::key), c.data) << "left in place until the next write";
    }
    // A second unreadable start keeps the first copy; the next write replaces the list itself.
    defaults().setValue(CopyQueue::key, QByteArray("second"));
    auto queue = make();
    // Still the data of the last case in the table. "second" was just as unreadable but was not
    // copied, because a copy was already there.
    EXPECT_EQ(defaults().value(aside), cases[std::size(cases) - 1].data);
    queue->add({file("a")});
    queue->drainWrites();
    EXPECT_EQ(stored().size(), 1);
}

TEST_F(CopyQueueTest, PruneDropsOnlyPathsGoneForGood)
{
    // A removable root with one drive away (an empty folder where it mounts) and one present.
    const QString media = qmtest::makeTempDir("media");
    ASSERT_TRUE(QDir().mkpath(media + "/Away"));
    const QString disk = qmtest::makeTempDir("disk");
    ASSERT_TRUE(QFile::link(disk, media + "/Plugged"));
    mounts.removableRoots = {media};

    const QString existing = file("here");
    // A child of a plain file can never exist, so the lookup fails with ENOTDIR, and prune treats
    // that as gone just like a missing file.
    const QString notAFolder = file("plain") + "/child";   // ENOTDIR
    // The link itself exists although its target does not. The queue holds the link's path, so the
    // entry must stay.
    const QString dangling = dir + "/dangling";
    ASSERT_TRUE(QFile::link(dir + "/nowhere", dangling));
    // A path that cannot be examined: EACCES for a user; root reads everything, so a link loop
    // (ELOOP) stands in there.
    QString unexaminable;
    // With all permissions taken from "locked", looking up a path inside it fails with EACCES.
    // That says nothing about whether the item exists, so prune must keep it. The permissions are
    // put back at the end of the test, as a folder closed like this could not be emptied.
    if (::geteuid() != 0) {
        ASSERT_TRUE(QDir().mkpath(dir + "/locked/inner"));
        unexaminable = dir + "/locked/inner/x";
        ::chmod(QFile::encodeName(dir + "/locked").constData(), 0);
    } else {
        ASSERT_TRUE(QFile::link(dir + "/loop", dir + "/loop"));
        unexaminable = dir + "/loop/x";
    }
    struct stat st {};
    // Confirms the setup before relying on it: the lookup must fail, and for a reason other than
    // the item being absent. A plain ENOENT here would make the later expectation wrong.
    ASSERT_NE(::lstat(QFile::encodeName(unexaminable).constData(), &st), 0);
    EXPECT_TRUE(errno == EACCES || errno == ELOOP) << errno;

    // add() skips what is missing; the queue meets vanished items through an earlier list.
    QJsonArray list;
    // Of these seven, three are gone for good: the deleted file, the child of a plain file and the
    // song lost from the drive that is present. The existing file, the dangling link, the path
    // that cannot be examined and the song on the absent drive stay.
    for (const QString& path : {existing, dir + "/deleted", notAFolder, dangling, unexaminable, media + "/Away/song",
                                media + "/Plugged/lost"})
        list.append(QJsonObject{{"id", qm::StoreFormat::uuidText(QUuid::createUuid())}, {"path", path}, {"added", 1}});
    defaults().setValue(CopyQueue::key, QJsonDocument(list).toJson());
    auto queue = make();
    ASSERT_EQ(queue->count(), 7);

    EXPECT_EQ(runPrune(*queue), 3);
    EXPECT_EQ(pathsOf(*queue), (QStringList{existing, dangling, unexaminable, media + "/Away/song"}));
    queue->drainWrites();
    EXPECT_EQ(stored().size(), 4);
    // A second run finds nothing more to drop and still sends its signal, with 0.
    EXPECT_EQ(runPrune(*queue), 0);
    ::chmod(QFile::encodeName(dir + "/locked").constData(), 0700);
}

TEST_F(CopyQueueTest, PasteSubmitsTheChosenExistingEntriesAndKeepOffRemovesWhatTheJobAccepts)
{
    const QString a = file("src/a");
    const QString gone = file("src/gone");
    const QString folder = dir + "/src/Photos";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString other = file("src/other");
    auto queue = make();
    queue->add({a, gone, folder, other});
    // Removed only after the add, since add() would have skipped a missing file.
    ASSERT_TRUE(QFile::remove(gone));
    QSet<QUuid> all;
    for (const CopyQueueEntry& e : queue->entries())
        all.insert(e.id);
    // The set holds the first three entries. Leaving the fourth out shows that paste takes what is
    // chosen and not the whole queue.
    const QUuid otherId = queue->entries()[3].id;
    all.remove(otherId);

    // Keep on (the default): one job in queue order, the missing entry left out, the queue unchanged.
    EXPECT_EQ(queue->paste(all, "/target"), jobId);
    ASSERT_EQ(submitted.size(), 1);
    EXPECT_EQ(submitted[0], (QStringList{a, folder}));
    EXPECT_EQ(submittedTo, "/target");
    EXPECT_EQ(queue->count(), 4);

    // Keep off, pasting into the queued folder itself: that entry stays, the file leaves.
    queue->setKeepsAfterPaste(false);
    EXPECT_EQ(queue->paste(all, folder), jobId);
    // Copying the folder into itself would recurse, which the real recursion test detects, so the
    // folder is not submitted and stays. The missing file stays too: only what went into the
    // accepted job, here a, is removed.
    EXPECT_EQ(pathsOf(*queue), (QStringList{gone, folder, other}));

    // A refused submission or nothing left to paste changes nothing and returns none.
    refuse = true;
    // The entry exists and keep is off, so an accepted job would have removed it. The count of 3
    // shows that removal waits for the acceptance.
    EXPECT_EQ(queue->paste({otherId}, "/target"), std::nullopt);
    EXPECT_EQ(queue->count(), 3);
    refuse = false;
    submitted.clear();
    // Index 0 is now the missing file, and the other id belongs to no entry. No path is left, so
    // submitCopy must not be called at all; the record was cleared above because the refused call
    // had been written to it.
    EXPECT_EQ(queue->paste({queue->entries()[0].id, QUuid::createUuid()}, "/target"), std::nullopt);
    EXPECT_TRUE(submitted.isEmpty());
}

TEST_F(CopyQueueTest, PastedFilesLandThroughTheFileOperationQueue)
{
    qmtest::QueueFixture fixture;
    // Replaces the fake before make(), so the queue is built with the real submission. The job id
    // that paste returns is then one the file operation queue knows, and finish() can wait for it.
    services.submitCopy = [&fixture](const QStringList& paths, const QString& folder) {
        return fixture.queue->submit(qm::FileOperationKind::copy, paths, folder);
    };
    const QString a = file("from/a.txt");
    const QString target = dir + "/to";
    ASSERT_TRUE(QDir().mkpath(target));
    auto queue = make();
    queue->add({a});
    const auto job = queue->paste({queue->entries()[0].id}, target);
    ASSERT_TRUE(fixture.finish(job));
    EXPECT_EQ(qmtest::QueueFixture::read(target + "/a.txt"), "x");
}

TEST_F(CopyQueueTest, RelocationRewritesMovedPathsAndMergesEntriesThatMeet)
{
    auto queue = make();
    const QString photos = dir + "/Photos";
    const QString inside = file("Photos/a.jpg");
    // "Photos 2" begins with the same letters as "Photos". A rewrite by text prefix would turn it
    // into a path under "Archive 2", so the match has to end at a slash.
    const QString beside = file("Photos 2/a.jpg");   // not under /Photos: component boundaries
    const QString landing = file("Archive/a.jpg");
    queue->add({inside, beside, landing});
    const QUuid firstId = queue->entries()[0].id;

    // The folder moves onto Archive: its file lands on the queued Archive/a.jpg; the earlier stays.
    queue->relocate(qm::PathRelocation({{photos, dir + "/Archive"}}));
    queue->drainWrites();
    // Photos/a.jpg becomes Archive/a.jpg, which is already queued in third place. The first entry
    // keeps its place and id with the new path, the third is dropped, and the one in "Photos 2" is
    // untouched. Three entries become two.
    EXPECT_EQ(pathsOf(*queue), (QStringList{landing, beside}));
    EXPECT_EQ(queue->entries()[0].id, firstId);
    EXPECT_EQ(stored().size(), 2);
}

TEST_F(CopyQueueTest, TheSharedQueueFollowsTheProgramsMovesAndAsksForItsSheet)
{
    // Starts from a new shared queue, so that nothing left by an earlier user of it is counted
    // here. The reference taken next is valid only until the following reset.
    CopyQueue::resetShared();
    CopyQueue& shared = CopyQueue::shared();
    const QString a = file("moving/a");
    shared.add({a});
    // Announces a move without making one: the file stays where it was on disk. The shared queue
    // is not told directly and must pick the change up itself, and it takes the new path without
    // looking for a file there.
    qm::PathRelocation::apply({{dir + "/moving", dir + "/moved"}});
    EXPECT_EQ(shared.pathList(), QStringList{dir + "/moved/a"});

    int changes = 0;
    QObject::connect(&shared, &CopyQueue::isPickingChanged, [&] { ++changes; });
    shared.setPicking(true);
    shared.setPicking(true);
    EXPECT_EQ(changes, 1) << "an equal value notifies nobody";
    shared.clear();
    CopyQueue::resetShared();
}
