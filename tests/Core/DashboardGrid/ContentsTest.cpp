/*
 * Checks the logic behind the dashboard grid without drawing anything: which entries exist and
 * what they show, where shortcuts and jumps lead, how sizes and stored values are read, and what
 * the card actions do. Most tests call static functions with small tables of cases placed on both
 * sides of a limit. The action tests work on real temporary folders, with a browser opened on them
 * and a FileActions wired into DashboardActions. Their beep, window and workspace calls are
 * replaced by counters and lists, and the counters run on through a whole test, so each expected
 * number includes the earlier steps.
 */
#include "BrowserFixtures.h"
#include "Core/Dashboard/DashboardSnapshot.h"
#include "Core/DashboardGrid/DashboardActions.h"
#include "Core/DashboardGrid/DashboardContents.h"
#include "Core/DashboardGrid/DashboardJump.h"
#include "Core/DashboardGrid/DashboardStatus.h"
#include "Core/DashboardGrid/TileVariant.h"
#include "Core/FolderView/FileActions.h"
#include "Core/FolderView/FolderViewServices.h"
#include "Core/Format/ChartFormat.h"
#include "Core/Operations/FileOperationQueue.h"
#include "Core/Settings/SettingsCatalogue.h"
#include "Core/Window/WindowPresenter.h"
#include "Platform/Workspace.h"
#include "support/QtPrinters.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace qm;
using namespace std::chrono_literals;

namespace {

// An unknown id gives a default entry rather than stopping, so a mistyped id shows up as a failed
// comparison in the test that used it.
DashboardEntry contentsTestEntry(const QString& id)
{
    for (const DashboardEntry& e : DashboardContents::allEntries())
        if (e.id == id)
            return e;
    return {};
}

} // namespace

TEST(DashboardContents, SeventeenEntriesInFiveCategories)
{
    EXPECT_EQ(DashboardContents::allEntries().size(), 17);
    EXPECT_EQ(contentsTestEntry("recent").piece, "hero");
    // Valid category indexes run from 0 to 4; one past either end gives an empty optional, which
    // is why only index 4 is dereferenced below.
    EXPECT_FALSE(DashboardContents::category(5));
    EXPECT_FALSE(DashboardContents::category(-1));
    EXPECT_EQ(DashboardContents::label(*DashboardContents::category(4)), "Projects & insights");
}

// Headline figures: absent cards, the age rule, hourly without enough events, the units.
TEST(DashboardContents, EntryFigures)
{
    // The test keeps this pointer after handing it to the inputs, so later changes made through d
    // show up in the next figure.
    auto d = std::make_shared<DashboardSnapshot>();
    d->hourly.busiestHour = 9;
    d->hourly.hasEnough = false;
    d->ageBuckets = DashboardSnapshot::emptyAgeBuckets();
    // The age card's headline reads the bucket marked as largest, so the cases below change the
    // share of this same bucket.
    d->ageBuckets[2].isLargest = true;
    DashboardFigureInputs in;
    in.dashboard = d;
    // Name, total and free bytes: 500 GB - 120 GB gives the 380 GB used that the hero shows.
    in.selectedInfo = {"Disk", 500'000'000'000, 120'000'000'000};
    in.recentCount = 1234;

    // Captures the inputs by reference and looks the entry up on each call, so each expectation
    // sees the fields as they are at that point.
    const auto figure = [&](const QString& id) { return DashboardContents::figure(contentsTestEntry(id), in); };
    EXPECT_EQ(figure("hero"), "380 GB");
    EXPECT_EQ(figure("recent"), "1,234 files");
    EXPECT_EQ(figure("growth"), "380 GB");          // no reading yet: the used space
    // An en dash stands for "no figure": the busiest hour is set to 9, but it may not show until
    // hasEnough is true.
    EXPECT_EQ(figure("hourly"), QString(QChar(0x2013)));
    EXPECT_EQ(figure("activity"), "0 files");
    EXPECT_EQ(figure("duplicates"), QString(QChar(0x2013)));
    in.stampReclaimable = 2'000'000;
    EXPECT_EQ(figure("duplicates"), "2 MB");
    // Once there are review rows, their sum replaces the stamp, even when it is zero: the stamp
    // still holds 2,000,000 but the card says "Zero bytes".
    in.reviewRows = 1;
    in.reviewReclaimable = 0;
    EXPECT_EQ(figure("duplicates"), "Zero bytes");
    d->hourly.hasEnough = true;
    EXPECT_EQ(figure("hourly"), "09:00");

    // A share above zero that would round to 0% reads as less than one percent (0.003), while a
    // true zero is shown plainly. 0.005 is the first share that is written without the "<".
    struct AgeCase {
        double share;
        QString text;
    } ages[] = {{0.003, "<" + ChartFormat::wholePercent(0.01)}, {0, ChartFormat::wholePercent(0)},
                {0.005, ChartFormat::wholePercent(0.005)}, {0.42, ChartFormat::wholePercent(0.42)}};
    for (const AgeCase& c : ages) {
        SCOPED_TRACE(c.share);
        d->ageBuckets[2].share = c.share;
        EXPECT_EQ(figure("age"), c.text);
    }
    in.units = SizeUnits::binary;
    // 3 GiB in total less 1 GiB free leaves 2 GiB, which binary units still label "GB".
    in.selectedInfo = {"Disk", 3 * 1024LL * 1024 * 1024, 1024LL * 1024 * 1024};
    EXPECT_EQ(figure("hero"), "2 GB");
    in.absent = {"growth", "age"};
    EXPECT_EQ(figure("growth"), QString(QChar(0x2013)));
    EXPECT_EQ(figure("age"), QString(QChar(0x2013)));
    EXPECT_EQ(figure("hero"), "2 GB");   // the hero is never absent
}

// Ctrl+1...5: the first shown entry; never a card that is off or absent.
TEST(DashboardContents, ShortcutTargets)
{
    // Holds no card of the projects category, so the last case finds no target although this whole
    // list is on.
    const QStringList all{"activity", "hourly", "fileTypes", "age", "reclaimable", "duplicates"};
    struct Case {
        DashboardCategory category;
        QStringList on;
        QSet<QString> absent;
        // Empty when the shortcut leads nowhere. Storage gives the hero even with every card off,
        // and activity falls back to the hero when both its cards are absent, but files has no
        // such fallback.
        std::optional<QString> target;
    } cases[] = {
        {DashboardCategory::storage, {}, {}, "hero"},
        {DashboardCategory::activity, all, {}, "activity"},
        {DashboardCategory::activity, {"hourly"}, {}, "hourly"},
        {DashboardCategory::activity, all, {"activity", "hourly"}, "hero"},
        {DashboardCategory::files, {}, {}, std::nullopt},
        {DashboardCategory::files, all, {"fileTypes"}, "age"},
        {DashboardCategory::projects, all, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.category));
        EXPECT_EQ(DashboardContents::shortcutTarget(c.category, c.on, c.absent), c.target);
    }
}

// A request is a token change: a piece change alone is none, a repeat is seen.
TEST(DashboardJump, TokenCarriesEachRequest)
{
    DashboardJump jump;
    int tokens = 0;
    QObject::connect(&jump, &DashboardJump::tokenChanged, [&] { ++tokens; });
    jump.setPiece("age");
    EXPECT_EQ(tokens, 0);
    jump.post("age");
    jump.post("age");
    // Both posts name the piece that is already set, and each still signals; comparing pieces
    // instead of tokens would lose them.
    EXPECT_EQ(tokens, 2);
    EXPECT_EQ(jump.token(), 2);
}

TEST(DashboardSpotlight, ALaterLightingOwnsTheClear)
{
    DashboardSpotlight spot;
    // The first lighting's shorter time runs out while the second is still lit, and that earlier
    // timeout must not clear the newer piece.
    spot.light("age", 40);
    spot.light("hero", 400);
    ASSERT_TRUE(qmtest::waitUntil([&] { return spot.piece().isEmpty(); }, 20s));
    // Counts lightings, including one that replaces a piece still lit.
    EXPECT_EQ(spot.pulse(), 2);
}

TEST(DashboardStatus, ReindexFractionAndDiskChoices)
{
    // 10 of 1000 is 0.01, but the bar is drawn from at least 0.03 so that a start is visible.
    EXPECT_DOUBLE_EQ(DashboardStatus::drawnFraction(*DashboardStatus::reindexFraction(10, 1000)), 0.03);
    // Twice the expected count would be 2.0; the fraction stops at 0.97, so the bar never looks
    // finished while indexing goes on.
    EXPECT_DOUBLE_EQ(*DashboardStatus::reindexFraction(2000, 1000), 0.97);
    // With no expected count there is nothing to divide by, so no fraction is given.
    EXPECT_FALSE(DashboardStatus::reindexFraction(10, 0));
    const QList<VolumeIdentity> volumes{{"b", "boot", "/", true, true}, {"k", "backup", "/media/k", false, false},
                                        {"s", "stick", "/media/s", false, true}};
    QStringList titles;
    for (const VolumeIdentity& v : DashboardStatus::volumeChoices(volumes))
        titles.append(DashboardStatus::volumeTitle(v));
    // The volume that is not connected moves behind the connected ones and says so in its title;
    // the others keep their order.
    EXPECT_EQ(titles, QStringList({"boot", "stick", QStringLiteral("backup — Not connected")}));
    // A volume that is not connected can be chosen only while it is already the selected one, here
    // when the current id is "k".
    EXPECT_FALSE(DashboardStatus::volumeChoosable(volumes[1], "b"));
    EXPECT_TRUE(DashboardStatus::volumeChoosable(volumes[1], "k"));
    // A total of zero does not divide: the width falls back to the minimum of 3.
    EXPECT_DOUBLE_EQ(DashboardStatus::usageWidth(0, 0, 100), 3);
    EXPECT_DOUBLE_EQ(DashboardStatus::usageWidth(50, 100, 100), 50);
}

TEST(TileVariant, TwelveSizes)
{
    // Several cases differ by a single point: 820x482 is wide and 820x483 medium, 479x520 tall and
    // 480x520 large. A moved limit or a changed comparison therefore fails here. A size of zero or
    // less on either side reads as large.
    struct Case {
        double w, h;
        TileVariant v;
    } cases[] = {
        {0, 0, TileVariant::large},     {-5, 300, TileVariant::large},  {600, 0, TileVariant::large},
        {699, 319, TileVariant::small}, {700, 250, TileVariant::wide},  {700, 320, TileVariant::medium},
        {820, 482, TileVariant::wide},  {820, 483, TileVariant::medium}, {1000, 600, TileVariant::large},
        {479, 520, TileVariant::tall},  {480, 520, TileVariant::large}, {600, 519, TileVariant::medium},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(c.w).arg(c.h).toStdString());
        EXPECT_EQ(resolveTileVariant({c.w, c.h}), c.v);
    }
    EXPECT_FALSE(tileVariantFromRaw("huge"));
}

// The stored range: 14 and 0 are no range and read as 30 days.
TEST(DashRangeSetting, StrayDaysReadAsAMonth)
{
    // 60 lies between the month and the 90-day quarter and is still refused: a day count has to
    // match a range exactly, not come near one.
    for (const qint64 days : {14, 0, 60}) {
        SCOPED_TRACE(days);
        EXPECT_FALSE(dashRangeFromDays(days));
    }
    EXPECT_EQ(dashRangeFromDays(90), DashRange::quarter);
}

namespace {

// Records the paths instead of starting another program, and returns true so the caller takes each
// request as done.
class DashboardActionsTestWorkspace : public Workspace {
public:
    QStringList opened, shown;
    bool open(const QString& path) override { opened.append(path); return true; }
    bool showInFileManager(const QString& path) override { shown.append(path); return true; }
};

} // namespace

// Card actions: a file is revealed, never navigated into; a missing path beeps; a volume's Trash
// opens only when the freedesktop rules hold.
TEST(DashboardActions, PathsAreCheckedAndTrashFoldersFollowTheRules)
{
    const QString top = qmtest::makeTempDir("actions");
    DashboardActionsTestWorkspace workspace;
    browsertest::TestSettings settings;
    auto browser = browsertest::openBrowser(top, settings);
    FolderViewServices services;
    services.workspace = &workspace;
    // Takes the browser by reference, and actions below keeps a plain pointer to this object; the
    // declaration order makes actions go first at the end of the test.
    FileActions files(*browser, services, FileOperationQueue::shared());
    DashboardActions actions;
    int beeps = 0;
    actions.beep = [&] { ++beeps; };
    actions.files = &files;
    actions.open(top + "/missing");
    actions.revealInFileManager(top + "/missing");
    EXPECT_EQ(beeps, 2);
    ASSERT_TRUE(qmtest::writeFile(top + "/f.txt", "x"));
    actions.revealInFileManager(top + "/f.txt");
    EXPECT_EQ(workspace.shown, QStringList({top + "/f.txt"}));

    const uint uid = ::getuid();
    const VolumeIdentity volume{"v", "stick", top, false, true};
    // Neither ".Trash" nor ".Trash-$uid" exists here yet, and the home Trash path is not used in
    // their place for this volume.
    EXPECT_FALSE(DashboardActions::trashFolder(volume, top + "/home-trash", uid));
    // A link planted as ".Trash-$uid" opens nothing.
    ASSERT_TRUE(QFile::link(top, top + "/.Trash-" + QString::number(uid)));
    // The link leads to a real folder, so a check that followed it would accept it; it is refused
    // for being a link.
    EXPECT_FALSE(DashboardActions::trashFolder(volume, top + "/home-trash", uid));
    // The name must be free again before a real folder can be made under it.
    QFile::remove(top + "/.Trash-" + QString::number(uid));
    ASSERT_TRUE(QDir(top).mkdir(".Trash-" + QString::number(uid)));
    EXPECT_EQ(DashboardActions::trashFolder(volume, {}, uid), top + "/.Trash-" + QString::number(uid));
    // A shared ".Trash" that is sticky wins with its "$uid" folder.
    ASSERT_TRUE(QDir(top).mkpath(".Trash/" + QString::number(uid)));
    ::chmod(QFile::encodeName(top + "/.Trash").constData(), 01777);
    // ".Trash-$uid" is still there, so this also shows which of the two comes first. The mode is
    // set by chmod because mkpath does not set the sticky bit.
    EXPECT_EQ(DashboardActions::trashFolder(volume, {}, uid), top + "/.Trash/" + QString::number(uid));
    actions.openTrash(VolumeIdentity{"v", "stick", top + "/nowhere", false, true});
    EXPECT_EQ(beeps, 3);
    // A Trash with no "files" folder shows nothing; one with it opens here, never in another program.
    actions.openTrash(volume);
    // The Trash folder itself is found this time; the beep comes from its missing "files" folder.
    EXPECT_EQ(beeps, 4);
    ASSERT_TRUE(QDir(top).mkpath(".Trash/" + QString::number(uid) + "/files"));
    actions.openTrash(volume);
    EXPECT_EQ(beeps, 4);
    EXPECT_TRUE(workspace.opened.isEmpty());
}

// A row's preview and Move to Trash reach the window over the actions' browser: the preview sheet's
// request names the file, the Trash question names the items still there (a dangling link is one);
// nothing there, or no window, beeps.
TEST(DashboardActions, PreviewAndTrashAskTheWindow)
{
    const QString top = qmtest::makeTempDir("actions-window");
    ASSERT_TRUE(qmtest::writeFile(top + "/song.flac", "x"));
    // The link's target is never created, so a check that follows links would take this item for
    // missing.
    ASSERT_TRUE(QFile::link(top + "/gone", top + "/dangling"));
    browsertest::TestSettings settings;
    // With confirmation on, trash() leaves a question pending in the window, which the test can
    // read without any file being moved.
    settings.values.confirmTrash = true;
    settings.values.trashWarnMB = 0;
    DashboardActions actions;
    int beeps = 0, raised = 0;
    actions.beep = [&] { ++beeps; };
    actions.bringUpMainWindow = [&] { ++raised; };

    actions.preview(top + "/song.flac");
    actions.trash({top + "/song.flac"});
    EXPECT_EQ(beeps, 1);   // no window to ask: only the Trash beeps, the preview has nothing to show in

    auto browser = browsertest::openBrowser(top, settings);
    FolderViewServices services;
    FileActions files(*browser, services, FileOperationQueue::shared());
    actions.browser = browser.get();
    actions.files = &files;
    WindowPresenter& window = WindowPresenter::of(*browser);
    actions.preview(top + "/missing.flac");
    actions.trash({top + "/missing.flac"});
    // The preview and the Trash each beep once for the missing file, on top of the one beep from
    // before the browser was set.
    EXPECT_EQ(beeps, 3);
    EXPECT_FALSE(window.previewItem());
    EXPECT_FALSE(window.hasPendingTrash());

    actions.preview(top + "/song.flac");
    ASSERT_TRUE(window.previewItem());
    EXPECT_EQ(window.previewItem()->path, top + "/song.flac");
    // Counted from the start of the test, not from this preview alone.
    EXPECT_EQ(raised, 2);
    actions.trash({top + "/song.flac", top + "/missing.flac", top + "/dangling"});
    // The question may come up only after trash() has returned, so the test waits for it before
    // reading the list.
    ASSERT_TRUE(qmtest::waitUntil([&] { return window.hasPendingTrash(); }));
    // The missing file is dropped without stopping the request, and the other two keep the order
    // they were given in.
    EXPECT_EQ(*window.pendingTrash(), QStringList({top + "/song.flac", top + "/dangling"}));
    // Withdraws the question, so nothing is left pending when the browser goes away.
    window.cancelPendingTrash();
}
