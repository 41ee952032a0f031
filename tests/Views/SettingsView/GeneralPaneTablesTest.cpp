// The General pane's pure rules: the start page over its two settings, and the Updates group's
// interval menu and last-check line.

#include "Views/SettingsView/GeneralPaneModel.h"
#include "Views/SettingsView/UpdatesGroupModel.h"

#include "Core/Settings/AppSettings.h"

#include <gtest/gtest.h>

#include <limits>

using namespace qm;

// The four sequences: each pick's writes, and what the menu reads back afterwards. Dashboard never
// touches the last-folder setting.
TEST(GeneralPaneStartPage, PicksWriteTheTwoSettingsAndReadBack)
{
    using S = GeneralPaneModel::StartPage;
    struct Case {
        const char* name;
        bool dashboard, restore;   // stored before
        QList<S> picks;
        bool dashboardAfter, restoreAfter;
    };
    const std::vector<Case> cases = {
        {"dashboard on, restore off: dashboard again, then a folder", true, false, {S::dashboard, S::folder}, false, false},
        {"last folder, dashboard, last folder", false, true, {S::lastFolder, S::dashboard, S::lastFolder}, false, true},
        {"dashboard keeps restore on", false, true, {S::dashboard}, true, true},
        {"a folder, then last folder", true, false, {S::folder, S::lastFolder}, false, true},
    };
    AppSettings& settings = AppSettings::shared();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.setOpenDashboardOnLaunch(c.dashboard);
        settings.setRestoreLastFolder(c.restore);
        const QString folder = settings.startupFolder();
        GeneralPaneModel pane;
        for (const S pick : c.picks) {
            pane.setStartPage(pick);
            EXPECT_EQ(pane.startPage(), pick);
        }
        EXPECT_EQ(settings.openDashboardOnLaunch(), c.dashboardAfter);
        EXPECT_EQ(settings.restoreLastFolder(), c.restoreAfter);
        EXPECT_EQ(settings.startupFolder(), folder);
    }
    struct Read {
        bool dashboard, restore;
        S page;
    };
    for (const Read& r : {Read{true, true, S::dashboard}, Read{true, false, S::dashboard}, Read{false, true, S::lastFolder},
                          Read{false, false, S::folder}})
        EXPECT_EQ(GeneralPaneModel::startPageOf(r.dashboard, r.restore), r.page);
    EXPECT_FALSE(GeneralPaneModel::writesOf(S::dashboard).restoreLastFolder.has_value());
}

// A page the menu does not have (a stale value, a script's guess) writes neither start setting,
// whatever the two held.
TEST(GeneralPaneStartPage, AnOutOfRangePageWritesNothing)
{
    AppSettings& settings = AppSettings::shared();
    GeneralPaneModel pane;
    for (const int page : {-1, 3, 4, 100, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
        for (const bool dashboard : {false, true}) {
            for (const bool restore : {false, true}) {
                SCOPED_TRACE(testing::Message() << "page " << page << ", dashboard " << dashboard << ", restore " << restore);
                settings.setOpenDashboardOnLaunch(dashboard);
                settings.setRestoreLastFolder(restore);
                pane.setStartPage(page);
                EXPECT_EQ(settings.openDashboardOnLaunch(), dashboard);
                EXPECT_EQ(settings.restoreLastFolder(), restore);
            }
        }
    }
}

// Without the shell (a gallery), nothing is chosen, login is off, there is no tray, and the menu
// still offers "System default".
TEST(GeneralPaneStartPage, WithoutTheShellNothingIsClaimed)
{
    GeneralPaneModel pane;
    EXPECT_EQ(pane.language(), QString());
    EXPECT_FALSE(pane.opensAtLogin());
    EXPECT_FALSE(pane.trayAvailable());
    ASSERT_EQ(pane.languages().size(), 1);
    pane.setOpensAtLogin(true);
    EXPECT_FALSE(pane.opensAtLogin()) << "nothing was written, so the switch stays off";
}

TEST(UpdatesGroup, IntervalMenuAndLastCheckLine)
{
    struct Case {
        int seconds;
        int index;
    };
    for (const Case& c : {Case{86'400, 0}, Case{604'800, 1}, Case{2'592'000, 2}, Case{3 * 86'400, -1}, Case{0, -1}, Case{-86'400, -1}})
        EXPECT_EQ(UpdatesGroupModel::intervalIndexOf(c.seconds), c.index) << c.seconds;
    EXPECT_EQ(UpdatesGroupModel::lastCheckText(QDateTime(), QString()), "Never");
    const QDateTime when = QDateTime::currentDateTime();
    const QString plain = UpdatesGroupModel::lastCheckText(when, QString());
    EXPECT_FALSE(plain.isEmpty());
    EXPECT_EQ(UpdatesGroupModel::lastCheckText(when, QStringLiteral("%1 is up")), plain + QString::fromUtf8(" · %1 is up"));

    // Without an updater: not set up, and choosing writes nothing anywhere.
    UpdatesGroupModel group;
    EXPECT_FALSE(group.configured());
    EXPECT_EQ(group.lastCheckText(), "Update checks are not set up in this build.");
    group.chooseInterval(604'800);
    EXPECT_EQ(group.interval(), 86'400);
}
