/*
 * Checks the emptying of the home Trash by age, the sweep of info files that have no item, and the
 * sizes worked out before items are trashed. The tests build real folders with FakeTrash, hand
 * TrashPolicy a path and a chosen time, then compare the returned counts with what is left on
 * disk. The pass test goes through runPass instead, which takes its day limit from a registered
 * source and answers through a callback. Four of the tests use the same folder at
 * Trash::homeTrash(), so what one leaves there is seen by the next unless it is cleared.
 */
#include "Core/Trash/TrashNotifications.h"
#include "Core/Trash/TrashPolicy.h"
#include "Platform/NotificationCenter.h"
#include "TrashFixture.h"

#include <gtest/gtest.h>

using namespace qm;
using qmtest::FakeTrash;

namespace {

// Local time, like the zoneless dates FakeTrash writes, so a difference of one second at the
// cutoff is exact.
const QDateTime kNow(QDate(2026, 6, 15), QTime(12, 0, 0));

} // namespace

TEST(TrashPolicy, DeletesByDeletionDateStrictlyBeforeTheCutoff)
{
    // Has to be the home Trash: emptyOlderThan removes nothing from a Trash elsewhere, as the next
    // test shows.
    const FakeTrash trash(Trash::homeTrash());
    const QDateTime cutoff = kNow.addDays(-30);
    trash.addFile(QStringLiteral("at-cutoff"), 1, cutoff);
    trash.addFile(QStringLiteral("second-earlier"), 7, cutoff.addSecs(-1));
    trash.addFile(QStringLiteral("ancient"), 3, cutoff.addYears(-5));
    trash.addFile(QStringLiteral("recent"), 1, kNow.addDays(-1));
    // An invalid date makes addFile write no info file. An item whose deletion date is unknown is
    // never due, however old it may be.
    trash.addFile(QStringLiteral("no-info"), 1, QDateTime());
    trash.addFile(QStringLiteral("garbled"), 1, QDateTime());
    trash.writeInfo(QStringLiteral("garbled"), "[Trash Info]\nPath=/x/garbled\nDeletionDate=last tuesday\n");
    trash.addFile(QStringLiteral("not-info"), 1, QDateTime());
    // The literal is split after \x7f because E is a hex digit and would otherwise be read as part
    // of the escape.
    trash.writeInfo(QStringLiteral("not-info"), QByteArray("\x7f" "ELF\x02\x01", 6));
    // The folder counts as one item, but its 40 bytes lie two levels down, so the freed size has
    // to come from a walk.
    qmtest::writeFile(trash.file(QStringLiteral("old-folder/deep/f")), QByteArray(40, 'f'));
    trash.writeInfo(QStringLiteral("old-folder"), "[Trash Info]\nPath=/x/old-folder\nDeletionDate=2001-01-01T00:00:00\n");

    // countDue agrees with what a pass would delete, and looks ahead by its window.
    EXPECT_EQ(TrashPolicy::countDue(0, 30, trash.path, kNow), 3);
    // Looking 29 days ahead moves the cutoff to kNow minus 1 day. "at-cutoff" is now before it and
    // makes the fourth; "recent" lies exactly on it and joins only at 30.
    EXPECT_EQ(TrashPolicy::countDue(29, 30, trash.path, kNow), 4);   // "recent" gets there in 29 days
    EXPECT_EQ(TrashPolicy::countDue(30, 30, trash.path, kNow), 5);   // everything with a known date
    EXPECT_EQ(TrashPolicy::countDue(5, 0, trash.path, kNow), 0);

    // A limit of 0 days turns emptying off rather than making everything due. This runs before the
    // real pass, so anything removed here would also upset the counts below.
    EXPECT_EQ(TrashPolicy::emptyOlderThan(0, trash.path, kNow), TrashEmptyResult{});
    const TrashEmptyResult result = TrashPolicy::emptyOlderThan(30, trash.path, kNow);
    // 3 items and 50 bytes: 7 for "second-earlier", 3 for "ancient" and 40 inside "old-folder".
    EXPECT_EQ(result, (TrashEmptyResult{3, 50, {}, false}));
    for (const char* kept : {"at-cutoff", "recent", "no-info", "garbled", "not-info"})
        EXPECT_TRUE(FakeTrash::exists(trash.file(QString::fromUtf8(kept)))) << kept;
    // Item and info file must go together; an info file left behind would be an orphan.
    for (const char* gone : {"second-earlier", "ancient", "old-folder"}) {
        EXPECT_FALSE(FakeTrash::exists(trash.file(QString::fromUtf8(gone)))) << gone;
        EXPECT_FALSE(FakeTrash::exists(trash.info(QString::fromUtf8(gone)))) << gone;
    }
}

TEST(TrashPolicy, AutoEmptyingTouchesOnlyTheHomeTrashThroughNoLinks)
{
    // A volume Trash is not the home Trash: left alone.
    const QString top = qmtest::makeTempDir(QStringLiteral("vol"));
    const FakeTrash other(Trash::topdirTrash(top, Trash::realUid()));
    // A year old against a limit of 1 day: due by its date, so only the folder's location keeps
    // it.
    other.addFile(QStringLiteral("old"), 1, kNow.addYears(-1));
    EXPECT_EQ(TrashPolicy::emptyOlderThan(1, other.path, kNow).removed, 0);
    EXPECT_TRUE(FakeTrash::exists(other.file(QStringLiteral("old"))));

    // The home Trash replaced by a link to it: refused.
    QDir(Trash::homeTrash()).removeRecursively();
    // The real folder had to be removed first, since symlink fails when the name is taken.
    ASSERT_TRUE(FakeTrash::link(other.path, Trash::homeTrash()));
    // The path is the home Trash by name, so the link itself has to be noticed. The refusal is
    // reported as one failure, and the item behind the link stays.
    const TrashEmptyResult refused = TrashPolicy::emptyOlderThan(1, Trash::homeTrash(), kNow);
    EXPECT_EQ(refused.removed, 0);
    EXPECT_EQ(refused.failures.size(), 1);
    EXPECT_TRUE(FakeTrash::exists(other.file(QStringLiteral("old"))));
    // Removes the link, not its target. Left in place, it would make later tests write into the
    // volume's Trash.
    QFile::remove(Trash::homeTrash());
}

// The start's sweep reaches the home Trash: an info file a killed run left without its item goes
// once old enough, the item moved whole stays with its info file.
TEST(TrashPolicy, TheStartSweepClearsTheHomeTrashsOrphanInfoFiles)
{
    // Starts from an empty folder, so that the sweep's count of 1 can only be the orphan below.
    QDir(Trash::homeTrash()).removeRecursively();
    const FakeTrash home(Trash::homeTrash());
    EXPECT_TRUE(TrashPolicy::ownTrashFolders().contains(Trash::homeTrash()));
    home.addFile(QStringLiteral("whole"), 3);
    home.writeInfo(QStringLiteral("orphan"), "[Trash Info]\nPath=/home/someone/orphan\n");
    // Moves the clock past the grace period instead of waiting. "whole" is just as old by then, so
    // it is its item in "files/" that saves its info file.
    const QDateTime later = QDateTime::currentDateTime().addSecs(Trash::orphanGraceSeconds + 60);
    EXPECT_EQ(TrashPolicy::sweepOrphanInfo({Trash::homeTrash()}, later), 1);
    EXPECT_FALSE(FakeTrash::exists(home.info(QStringLiteral("orphan"))));
    EXPECT_TRUE(FakeTrash::exists(home.info(QStringLiteral("whole"))));
    EXPECT_TRUE(FakeTrash::exists(home.file(QStringLiteral("whole"))));
}

TEST(TrashPolicy, PassPostsOnlyAfterRemovingSomething)
{
    QObject context;
    int posts = 0;
    NotificationCenter::shared().addObserver(TrashNotifications::trashMayHaveChanged(), &context,
                                             [&posts](const Notification&) { ++posts; });
    const FakeTrash trash(Trash::homeTrash());
    trash.addFile(QStringLiteral("fresh"), 1, QDateTime::currentDateTime());

    // runPass answers later through its callback, so the helper waits for it. A pass that never
    // answers fails the expectation and yields an empty result.
    const auto pass = [] {
        std::optional<TrashEmptyResult> out;
        TrashPolicy::runPass([&out](const TrashEmptyResult& r) { out = r; });
        EXPECT_TRUE(qmtest::waitUntil([&] { return out.has_value(); }));
        return out.value_or(TrashEmptyResult{});
    };
    TrashPolicy::setAutoEmptyDaysSource([] { return 0; });
    EXPECT_EQ(pass().removed, 0);
    TrashPolicy::setAutoEmptyDaysSource([] { return 7; });
    // The limit is now 7 days, but "fresh" was deleted just now: a pass that runs and finds
    // nothing due must not post either.
    EXPECT_EQ(pass().removed, 0);
    EXPECT_EQ(posts, 0);

    // 8 days old against a limit of 7. runPass is given no time, so the dates here follow the real
    // clock.
    trash.addFile(QStringLiteral("stale"), 4, QDateTime::currentDateTime().addDays(-8));
    EXPECT_EQ(pass(), (TrashEmptyResult{1, 4, {}, false}));
    EXPECT_EQ(posts, 1);
    EXPECT_TRUE(FakeTrash::exists(trash.file(QStringLiteral("fresh"))));
    // The source is shared by the whole process; clearing it keeps the 7 days from reaching other
    // tests.
    TrashPolicy::setAutoEmptyDaysSource({});
}

TEST(TrashPolicy, SizesOfItemsAboutToBeTrashed)
{
    const QString dir = qmtest::makeTempDir(QStringLiteral("items"));
    const QString a = dir + QStringLiteral("/a");
    const QString b = dir + QStringLiteral("/b");
    const QString folder = dir + QStringLiteral("/folder");
    const QString link = dir + QStringLiteral("/link");
    qmtest::writeFile(a, QByteArray(10, 'a'));
    qmtest::writeFile(b, QByteArray(20, 'b'));
    qmtest::writeFile(folder + QStringLiteral("/x"), QByteArray(100, 'x'));
    qmtest::writeFile(folder + QStringLiteral("/sub/y"), QByteArray(200, 'y'));
    ASSERT_TRUE(FakeTrash::link(folder, link));

    using Q = TrashPolicy::QuickSize;
    EXPECT_EQ(TrashPolicy::quickSize({}), (Q{false, 0}));
    EXPECT_EQ(TrashPolicy::quickSize({a, b}), (Q{false, 30}));
    // One folder makes the whole answer "needs a walk" with 0 bytes; the 30 bytes of the plain
    // files are not given as a partial sum.
    EXPECT_EQ(TrashPolicy::quickSize({a, folder, b}), (Q{true, 0}));
    // Links and missing paths get the same answer as a folder: anything but a plain file is left
    // to size().
    EXPECT_EQ(TrashPolicy::quickSize({link}), (Q{true, 0}));
    EXPECT_EQ(TrashPolicy::quickSize({dir + QStringLiteral("/missing")}), (Q{true, 0}));

    struct Case {
        QStringList paths;
        qint64 limit;
        qint64 expected;
    };
    const qint64 big = std::numeric_limits<qint64>::max();
    // The total is compared with the limit after each addition, and reaching it is enough to stop.
    // With limit 15, a gives 10 and the walk goes on, then b gives 30 and ends it. Without a limit
    // in reach, 10 + (100 + 200) + 20 = 330.
    const Case cases[] = {
        {{a, folder, b}, big, 330},
        {{link}, big, 0},            // a link is not followed
        {{a, folder}, 0, 10},        // stops after the first item's own size
        {{folder, a}, 0, 0},         // a folder's own size is 0
        {{a, b}, 15, 30},            // may pass the limit by the last file added
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paths.join(QLatin1Char(',')).toStdString() + " limit " + std::to_string(c.limit));
        EXPECT_EQ(TrashPolicy::size(c.paths, c.limit), c.expected);
    }
}
