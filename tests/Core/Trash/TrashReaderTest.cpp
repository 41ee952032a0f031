/*
 * Checks how a Trash folder is measured, where each volume's Trash lies, how a reading is worded,
 * and how TrashReader keeps its readings. The TrashMeasure tests walk real folders and expect
 * either a measurement or a TrashReadError. The TrashReaderFlow tests put a counting fake walk and
 * a settable clock into the reader, so they can tell a reused reading from a new walk. There,
 * refreshIfStale starts the walks it needs and later answers whether a reading changed, while
 * invalidate and forget alter what the next call finds.
 */
#include "Core/Trash/TrashReader.h"
#include "Platform/Paths.h"
#include "TrashFixture.h"

#include <gtest/gtest.h>

#include <QSemaphore>

#include <atomic>
#include <memory>

using namespace qm;
using qmtest::FakeTrash;

namespace {

// The fake clock starts here and moves only when a test moves it.
const QDateTime kStart(QDate(2026, 3, 1), QTime(12, 0, 0));

// Unwraps a reading that is expected to succeed. The failed expectation matters: on an error the
// helper returns an empty measurement, which would otherwise pass for an empty Trash.
TrashMeasurement measured(const QString& trash, const TrashLimits& limits = {})
{
    const auto result = TrashReader::measure(trash, limits, [] { return QDateTime::currentDateTime(); });
    const auto* m = std::get_if<TrashMeasurement>(&result);
    EXPECT_TRUE(m);
    return m ? *m : TrashMeasurement{};
}

} // namespace

TEST(TrashMeasure, CountsTopLevelItemsAndBytesBeneath)
{
    const QString root = qmtest::makeTempDir(QStringLiteral("trash"));
    const FakeTrash trash(root + QStringLiteral("/Trash"));
    trash.addFile(QStringLiteral("a.bin"), 100);
    trash.addFile(QStringLiteral(".hidden"), 5);
    // "folder" is one item whatever it holds, yet both files beneath it add their bytes: 100 + 5 +
    // 20 + 3 = 128.
    qmtest::writeFile(trash.file(QStringLiteral("folder/inner/b.bin")), QByteArray(20, 'b'));
    qmtest::writeFile(trash.file(QStringLiteral("folder/c.bin")), QByteArray(3, 'c'));
    const QString outside = qmtest::makeTempDir(QStringLiteral("outside"));
    // Large enough to show at once if the link were followed: the total would be 5128.
    qmtest::writeFile(outside + QStringLiteral("/big"), QByteArray(5000, 'z'));
    ASSERT_TRUE(FakeTrash::link(outside, trash.file(QStringLiteral("link"))));

    // 4 items (a.bin, .hidden, folder, link); the link adds no bytes and is not walked.
    EXPECT_EQ(measured(trash.path), (TrashMeasurement{CategoryStat{4, 128}, false}));

    // Missing folders read as an empty Trash.
    EXPECT_EQ(measured(root + QStringLiteral("/NoSuchTrash")), (TrashMeasurement{}));
    // Here the Trash exists without a "files" folder, which must also read as empty and not as an
    // error.
    QDir().mkpath(root + QStringLiteral("/NoFiles"));
    EXPECT_EQ(measured(root + QStringLiteral("/NoFiles")), (TrashMeasurement{}));
}

TEST(TrashMeasure, EntryLimitGivesPartialReadings)
{
    const FakeTrash trash(qmtest::makeTempDir(QStringLiteral("trash")) + QStringLiteral("/Trash"));
    // Equal sizes keep the partial figures independent of the order in which the folder is listed.
    for (int i = 0; i < 3; ++i)
        trash.addFile(QStringLiteral("f%1").arg(i), 10);
    // 3 entries in all: a budget of exactly 3 still reads partial (the budget is tested after each
    // entry); 0 and below behave as 1.
    struct Case {
        qint64 maxEntries;
        TrashMeasurement expected;
    };
    // With a budget of 2 the walk counts one file, goes on, counts the second, meets the budget
    // and stops at 2 items and 20 bytes. Only a budget of 4 is never met, so only that reading is
    // complete.
    const Case cases[] = {
        {4, {{3, 30}, false}},
        {3, {{3, 30}, true}},
        {2, {{2, 20}, true}},
        {0, {{1, 10}, true}},
        {-5, {{1, 10}, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxEntries);
        EXPECT_EQ(measured(trash.path, TrashLimits{20.0, c.maxEntries}), c.expected);
    }
}

// A link in place of the Trash or of its "files" folder is an error, unlike a missing folder,
// which reads as empty. Following it would report the size of some other folder.
TEST(TrashMeasure, LinkedTrashFoldersAreNotMeasured)
{
    const QString root = qmtest::makeTempDir(QStringLiteral("trash"));
    const FakeTrash real(root + QStringLiteral("/Real"));
    real.addFile(QStringLiteral("x"), 10);
    ASSERT_TRUE(FakeTrash::link(real.path, root + QStringLiteral("/Linked")));
    const auto viaLink = TrashReader::measure(root + QStringLiteral("/Linked"), {}, [] { return QDateTime(); });
    EXPECT_TRUE(std::holds_alternative<TrashReadError>(viaLink));

    // The Trash itself is a real folder this time, so checking the outer path alone would not
    // catch the link.
    QDir().mkpath(root + QStringLiteral("/FilesLinked"));
    ASSERT_TRUE(FakeTrash::link(real.path + QStringLiteral("/files"), root + QStringLiteral("/FilesLinked/files")));
    const auto filesLink = TrashReader::measure(root + QStringLiteral("/FilesLinked"), {}, [] { return QDateTime(); });
    EXPECT_TRUE(std::holds_alternative<TrashReadError>(filesLink));
}

TEST(TrashReader, TrashPathRule)
{
    // The user id ends the folder name on other volumes; the startup volume's path does not use
    // it.
    const uint uid = 1000;
    EXPECT_EQ(TrashReader::trashPath(qmtest::mountedVolume("boot", "/", true), QStringLiteral("/home/u/.local/share/"), uid),
              QStringLiteral("/home/u/.local/share/Trash"));
    // Doubled slashes inside the path are folded as well as trailing ones, so one folder has one
    // spelling.
    EXPECT_EQ(TrashReader::trashPath(qmtest::mountedVolume("boot", "/", true), QStringLiteral("/home/u//.local/share"), uid),
              QStringLiteral("/home/u/.local/share/Trash"));
    EXPECT_EQ(TrashReader::trashPath(qmtest::mountedVolume("usb", "/media/u/USB//"), QStringLiteral("/d"), uid),
              QStringLiteral("/media/u/USB/.Trash-1000"));
    // The boot flag decides, not the mount point: a volume at "/" without it gets the per-user
    // name, joined with a single slash.
    EXPECT_EQ(TrashReader::trashPath(qmtest::mountedVolume("odd", "/"), QStringLiteral("/d"), uid), QStringLiteral("/.Trash-1000"));
}

TEST(TrashReader, SummaryTexts)
{
    const auto format = [](qint64 b) { return QStringLiteral("%1 B").arg(b); };
    struct Case {
        TrashReading::State state;
        std::optional<CategoryStat> stat;
        const char* expected;
    };
    // A partial reading of 0 bytes must not claim the Trash is empty, since the walk stopped
    // early; only a complete reading with no items may say so.
    const Case cases[] = {
        {TrashReading::State::denied, std::nullopt, "Trash size unknown"},
        {TrashReading::State::partial, CategoryStat{0, 0}, "At least 0 B"},
        {TrashReading::State::measured, CategoryStat{0, 0}, "The Trash is empty."},
        {TrashReading::State::measured, CategoryStat{3, 2048}, "2048 B \u00B7 3 items"},
    };
    for (const Case& c : cases) {
        TrashReading r;
        r.state = c.state;
        r.stat = c.stat;
        // The expected text holds a middle dot outside ASCII, so it is decoded as UTF-8.
        EXPECT_EQ(r.summary(format), QString::fromUtf8(c.expected));
    }
}

// The reader's bookkeeping, with a fake walk and a fake clock.
class TrashReaderFlow : public ::testing::Test {
protected:
    // Counts finished waits at the gate, not calls. Shared and atomic because walks run on another
    // thread while the test reads it, and the walk's copy keeps it alive.
    std::shared_ptr<std::atomic<int>> walks = std::make_shared<std::atomic<int>>(0);
    // The item count the next walk reports, with ten bytes for each; changing it makes the next
    // reading differ.
    std::shared_ptr<std::atomic<qint64>> items = std::make_shared<std::atomic<qint64>>(1);
    std::shared_ptr<QSemaphore> gate;   // when set, each walk waits for one release
    QDateTime now = kStart;
    std::unique_ptr<TrashReader> reader;

    void SetUp() override
    {
        auto w = walks;
        auto n = items;
        // A slot that holds the gate, because the walk is built before a test calls hold().
        // Capturing the gate itself would copy a null pointer for good.
        auto g = std::make_shared<std::shared_ptr<QSemaphore>>();
        gateSlot = g;
        reader = std::make_unique<TrashReader>(
            [w, n, g](const QString&) -> TrashMeasureResult {
                if (*g)
                    (*g)->acquire();
                // Comes after the wait, so a walk still held at the gate is not counted yet.
                ++*w;
                return TrashMeasurement{CategoryStat{n->load(), n->load() * 10}, false};
            },
            [this] { return now; }, 1000);
    }
    // Makes later walks wait, each for one permit. The new semaphore starts at 0, so permits left
    // on an earlier one do not carry over. The slot has no lock: call this while no walk is
    // running.
    void hold() { *gateSlot = gate = std::make_shared<QSemaphore>(0); }

    // Asks for a refresh and waits for its answer, which is true when a reading changed. With a
    // gate set, permits must be released beforehand, or a needed walk would never end.
    bool refresh(const QList<VolumeIdentity>& volumes)
    {
        std::optional<bool> answer;
        reader->refreshIfStale(volumes, QStringLiteral("/data"), [&answer](bool changed) { answer = changed; });
        EXPECT_TRUE(qmtest::waitUntil([&] { return answer.has_value(); }));
        return answer.value_or(false);
    }

    std::shared_ptr<std::shared_ptr<QSemaphore>> gateSlot;
    const VolumeIdentity boot = qmtest::mountedVolume("boot", "/", true);
    const VolumeIdentity usb = qmtest::mountedVolume("usb", "/media/usb");
};

TEST_F(TrashReaderFlow, ReusesReadingsForTenMinutesUnlessInvalidated)
{
    // A first reading counts as a change; each volume takes one walk.
    EXPECT_TRUE(refresh({boot, usb}));
    EXPECT_EQ(walks->load(), 2);
    ASSERT_EQ(reader->cached().size(), 2);
    EXPECT_EQ(reader->cached().value("usb").path, QStringLiteral("/media/usb/.Trash-1000"));
    EXPECT_EQ(reader->cached().value("boot").state, TrashReading::State::measured);

    // One second short of 600: both readings are still fresh, so nothing is walked.
    now = now.addSecs(599);
    EXPECT_FALSE(refresh({boot, usb}));
    EXPECT_EQ(walks->load(), 2);

    // Re-measured with the same figures: not a change, although readAt moved.
    now = now.addSecs(1);
    // At exactly 600 seconds a reading is stale, so both folders are walked again.
    EXPECT_FALSE(refresh({boot, usb}));
    EXPECT_EQ(walks->load(), 4);
    EXPECT_EQ(reader->cached().value("boot").readAt, now);

    reader->invalidate(QStringLiteral("usb"));
    *items = 7;
    EXPECT_TRUE(refresh({boot, usb}));
    // Only usb is walked; boot keeps its old figure of 1 item although a walk would now report 7.
    EXPECT_EQ(walks->load(), 5);
    EXPECT_EQ(reader->cached().value("usb").stat, (CategoryStat{7, 70}));

    reader->invalidateAll();
    // The change comes from boot, which goes from 1 item to 7; usb already had 7.
    EXPECT_TRUE(refresh({boot, usb}));
    EXPECT_EQ(walks->load(), 7);
}

TEST_F(TrashReaderFlow, OneWalkPerFolderAndForgottenVolumesStayGone)
{
    // Keeps the first walk at the gate, so the second call finds it still running.
    hold();
    std::optional<bool> first;
    std::optional<bool> second;
    reader->refreshIfStale({usb}, QStringLiteral("/data"), [&](bool c) { first = c; });
    reader->refreshIfStale({usb}, QStringLiteral("/data"), [&](bool c) { second = c; });
    // The second call skips the folder being walked and answers at once.
    ASSERT_TRUE(qmtest::waitUntil([&] { return second.has_value(); }));
    EXPECT_FALSE(*second);

    // Forgotten mid-walk: the late result does not bring the volume back.
    reader->forget(QStringLiteral("usb"));
    gate->release();
    ASSERT_TRUE(qmtest::waitUntil([&] { return first.has_value(); }));
    // The result was thrown away, so nothing changed for the caller, though the walk itself did
    // run and is counted.
    EXPECT_FALSE(*first);
    EXPECT_EQ(walks->load(), 1);
    EXPECT_TRUE(reader->cached().isEmpty());

    // Invalidated mid-walk: the walk's reading lands, and the next call walks again.
    gate->release(10);
    // The clock has not moved, but the forgotten volume has no reading left, so it is walked as if
    // new.
    EXPECT_TRUE(refresh({usb}));
    std::optional<bool> third;
    hold();
    reader->refreshIfStale({usb}, QStringLiteral("/data"), [&](bool c) { third = c; });
    ASSERT_TRUE(qmtest::waitUntil([&] { return gate->available() == 0; }));
    reader->invalidate(QStringLiteral("usb"));
    gate->release(10);
    ASSERT_TRUE(qmtest::waitUntil([&] { return third.has_value(); }));
    const int before = walks->load();
    // The clock still stands where it was at the last reading, so it is the invalidation that
    // makes this call walk. The permits released above let it through the gate.
    refresh({usb});
    EXPECT_EQ(walks->load(), before + 1);
}

TEST(TrashMeasure, UnreadableTrashReadsDenied)
{
    if (qmtest::runningAsRoot())
        GTEST_SKIP() << "permissions do not apply to root";
    const FakeTrash trash(qmtest::makeTempDir(QStringLiteral("trash")) + QStringLiteral("/Trash"));
    ::chmod(QFile::encodeName(trash.path).constData(), 0);
    // Mode 0 keeps the walk from looking inside. The mode is restored right after the call, before
    // the assertions, because a failing ASSERT leaves the test and would leave the folder locked.
    const auto result = TrashReader::measure(trash.path, {}, [] { return QDateTime::currentDateTimeUtc(); });
    ::chmod(QFile::encodeName(trash.path).constData(), 0700);
    ASSERT_TRUE(std::holds_alternative<TrashReadError>(result));
    // Denied must be told apart from missing: a folder that cannot be read says nothing about
    // being empty.
    EXPECT_EQ(std::get<TrashReadError>(result).kind, TrashReadError::Kind::denied);
}
