// A folder named on the command line, in the program's window as main wires it: it is the first and
// only folder listed as the program starts (the start folder is never read then), and the history
// still holds the start folder (and the dashboard, when the window opens on it) behind it, so Back
// goes there.

#include "Core/Browser/Browser.h"
#include "Core/Settings/AppSettings.h"
#include "ProgramWindow.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QStringList>

using namespace qm;
using namespace std::chrono_literals;

namespace {

class StartFolderWindow : public qmtest::ProgramWindow, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        folder = QFileInfo(qmtest::makeTempDir(QStringLiteral("start"))).canonicalFilePath();
        ASSERT_TRUE(qmtest::writeFile(folder + "/only.txt", "x"));
        // The start folder has something to list, so that a listing of it would be seen.
        ASSERT_TRUE(qmtest::writeFile(QDir::homePath() + "/at-home.txt", "x"));
    }
    // Every folder the browser starts listing, in order.
    void recordListings(Browser& browser)
    {
        QObject::connect(&browser, &Browser::isLoadingChanged, &browser, [this, &browser] {
            if (browser.isLoading())
                listed.append(browser.location());
        });
    }
    static bool listingDone(const Browser& browser, const QString& name)
    {
        const QList<FileItem>& rows = browser.visibleItems();
        return !browser.isListing() && rows.size() == 1 && rows.front().name == name;
    }
    // The folders listed so far, readable in a failure.
    std::string listedText() const { return listed.join(QStringLiteral(" then ")).toStdString(); }
    QStringList listed;
};

// One browser per process, so each case is a test of its own: the window opening on a folder or on
// the dashboard (the setting), each started on the folder given.
TEST_P(StartFolderWindow, TheFolderGivenIsTheOnlyListingAndBackGoesToTheStartFolder)
{
    const bool dashboardOnLaunch = GetParam();
    const QString home = QFileInfo(QDir::homePath()).canonicalFilePath();
    AppSettings::shared().setOpenDashboardOnLaunch(dashboardOnLaunch);
    Browser& browser = Browser::shared();   // made as main's wiring makes it
    recordListings(browser);
    ASSERT_NO_FATAL_FAILURE(start(true));
    ASSERT_TRUE(qmtest::waitUntil([&] { return listingDone(browser, QStringLiteral("only.txt")); }, 90s));
    EXPECT_EQ(listedText(), folder.toStdString());
    EXPECT_EQ(browser.location(), folder);
    EXPECT_FALSE(browser.showStorage());
    QList<Browser::Stop> expected{Browser::Stop::folder(home)};
    if (dashboardOnLaunch)
        expected.append(Browser::Stop::dashboard());
    expected.append(Browser::Stop::folder(folder));
    EXPECT_EQ(browser.history(), expected);
    EXPECT_EQ(browser.historyIndex(), expected.size() - 1);

    // Back walks the stops behind the folder; the start folder is listed only now.
    if (dashboardOnLaunch) {
        browser.goBack();
        EXPECT_TRUE(browser.showStorage());
        EXPECT_EQ(listedText(), folder.toStdString());
    }
    browser.goBack();
    EXPECT_EQ(browser.location(), home);
    EXPECT_FALSE(browser.showStorage());
    ASSERT_TRUE(qmtest::waitUntil([&] { return listingDone(browser, QStringLiteral("at-home.txt")); }, 90s));
    EXPECT_EQ(listedText(), (folder + " then " + home).toStdString());
    EXPECT_EQ(browser.historyIndex(), 0);
    EXPECT_TRUE(browser.canGoForward());
}

INSTANTIATE_TEST_SUITE_P(OnFolderOrDashboard, StartFolderWindow, ::testing::Bool());

} // namespace
