// What the tour changes in the window to show a stop, and the revert that puts it back exactly:
// place, pane, query, deep-search hits, view mode and selection, with no history stop left behind.
#include "BrowserFixtures.h"
#include "support/TestSupport.h"

#include "Core/Settings/AppSettings.h"
#include "Core/Stores/ControlPanelStore.h"
#include "Core/Tour/ProductTourFlow.h"
#include "Core/Tour/TourStaging.h"
#include "Platform/Defaults.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace qm;
using namespace browsertest;
using Section = ControlPanelStore::Section;

namespace {

// Each test gets a new fixture with its own folder, defaults file and browser. The members are
// declared in the order they depend on each other and destroyed in reverse, so staging goes before
// the browser, panel and flow it was built from.
class TourStagingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = qmtest::makeTempDir(QStringLiteral("staging"));
        // Two names contain "alpha", one of them a folder deeper, so the query has a match in the
        // listing and another for the deep search; beta.txt matches neither.
        makeFile(dir + QStringLiteral("/alpha.txt"), 10);
        makeFile(dir + QStringLiteral("/beta.txt"), 10);
        makeFile(dir + QStringLiteral("/deep/alpha-inner.txt"), 10);
        defaults = std::make_unique<Defaults>(qmtest::makeTempDir(QStringLiteral("stagingdefaults")) + QStringLiteral("/defaults.plist"));
        panel = std::make_unique<ControlPanelStore>(*defaults, true, ControlPanelStore::Options{});
        // The settings object is shared by the whole process, so the flag is set for each test and
        // does not depend on what ran earlier.
        AppSettings::shared().setHasCompletedFirstLaunch(true);
        flow = std::make_unique<ProductTourFlow>(AppSettings::shared(), *panel);
        browser = openBrowser(dir, settings);
        staging = std::make_unique<TourStaging>(*browser, *panel, *flow);
    }
    QString path(const char* name) const { return QDir(dir).filePath(QString::fromUtf8(name)); }
    // The user's own view: a query with its deep hits, and two files selected.
    void makeUsersView()
    {
        browser->setQuery(QStringLiteral("alpha"));
        browser->runDeepSearch();
        // Waits for both conditions: having results does not by itself say that the search has
        // ended, and a snapshot taken too early could differ from a later one without any fault in
        // the revert.
        ASSERT_TRUE(qmtest::waitUntil([&] { return browser->deepResults().has_value() && !browser->isSearchingDeep(); }));
        ASSERT_FALSE(browser->deepResults()->isEmpty());
        const QString hit = browser->deepResults()->first().path;
        browser->setSelected({path("alpha.txt"), hit});
        browser->setSelection(hit);
    }

    QString dir;
    TestSettings settings;
    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<ControlPanelStore> panel;
    std::unique_ptr<ProductTourFlow> flow;
    std::unique_ptr<Browser> browser;
    std::unique_ptr<TourStaging> staging;
};

} // namespace

TEST_F(TourStagingTest, TheFavoritesRevertBringsBackSelectionAndDeepSearch)
{
    makeUsersView();
    // Taken before the tour starts, so it holds the user's view and nothing a stop has changed.
    const TourStaging::SavedView before = TourStaging::save(*browser);
    const int historyBefore = int(browser->history().size());
    ASSERT_TRUE(flow->start(true));
    staging->transition(TourStep::favorites);
    // No tour window runs here, so the test itself makes the change that the stop would make.
    browser->showFavorites();   // what the stop shows
    // Proves that the selection is really gone; otherwise the comparisons below could pass without
    // any revert.
    ASSERT_FALSE(browser->hasSelection());

    flow->finish();   // Escape, the last step or the window closing all end here
    ASSERT_TRUE(settle(*browser));
    const TourStaging::SavedView after = TourStaging::save(*browser);
    EXPECT_EQ(after.state, before.state);
    EXPECT_EQ(after.deepResults, before.deepResults);
    EXPECT_EQ(after.selected, before.selected);
    EXPECT_EQ(after.focus, before.focus);
    // Neither the visit to the favorites nor the way back may add an entry.
    EXPECT_EQ(int(browser->history().size()), historyBefore);
}

TEST_F(TourStagingTest, EachStopsRevertPutsTheViewBack)
{
    struct Case {
        TourStep step;
        std::function<void(Browser&)> change;   // what the stop does to the window
    };
    // Each row disturbs another part of the view: the query, the view mode with the selection, the
    // dashboard, or the place shown.
    const QList<Case> cases = {
        {TourStep::search, [](Browser& b) { b.setQuery(QStringLiteral("be")); }},
        {TourStep::filter, [](Browser& b) { b.setViewMode(ViewMode::grid); b.setSelected({}); }},
        {TourStep::dashboard, [](Browser& b) { b.setShowStorage(true); }},
        {TourStep::favorites, [](Browser& b) { b.showFavorites(); }},
    };
    makeUsersView();
    const TourStaging::SavedView before = TourStaging::save(*browser);
    ASSERT_TRUE(flow->start(true));
    // The browser is not reset between rows, so each revert must be exact for the next row to
    // start from the user's view.
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.step));
        // Calls staging directly and not through the flow, so the rows can go from any stop to
        // browse and on to another.
        staging->transition(c.step);
        c.change(*browser);
        staging->transition(TourStep::browse);   // the next step change runs the revert
        ASSERT_TRUE(settle(*browser));
        const TourStaging::SavedView after = TourStaging::save(*browser);
        EXPECT_EQ(after.state, before.state);
        EXPECT_EQ(after.mode, before.mode);
        EXPECT_EQ(after.deepResults, before.deepResults);
        EXPECT_EQ(after.selected, before.selected);
    }
    flow->finish();
}

TEST_F(TourStagingTest, ATourStartedOverTheDashboardBringsItBackWithoutAHistoryStop)
{
    browser->setShowStorage(true);
    // Keeps the whole list and not its length, so an entry replaced by another would be noticed
    // too.
    const auto history = browser->history();
    ASSERT_TRUE(flow->start(true));
    staging->transition(TourStep::browse);
    EXPECT_FALSE(browser->showStorage()) << "the first stops show the folder";
    staging->transition(TourStep::search);
    flow->finish();
    // Read straight after finish() with no waiting, so the dashboard must be back by the time that
    // call returns.
    EXPECT_TRUE(browser->showStorage());
    EXPECT_EQ(browser->history(), history);
}

TEST_F(TourStagingTest, PanelLayoutsByStop)
{
    struct Case {
        TourStep step;
        bool open;
        QList<Section> visible;
    };
    // The first row has the panel closed and still lists a section: being open and having visible
    // sections are separate parts of the layout. In the last three rows the sections add up from
    // one to three.
    const QList<Case> cases = {
        {TourStep::controlPanel, false, {Section::details}},
        {TourStep::details, true, {Section::details}},
        {TourStep::shelf, true, {Section::details}},
        {TourStep::operations, true, {Section::details, Section::shelf}},
        {TourStep::split, true, {Section::details, Section::shelf, Section::operations}},
    };
    // This layout shows the shelf alone and has false as its third field, unlike the layout of any
    // stop below, so the final comparison cannot pass on a layout left over from a stop.
    panel->setLayout({true, {Section::shelf}, false, ControlPanelStore::equalWeights()});
    const ControlPanelStore::Layout before = panel->layout();
    ASSERT_TRUE(flow->start(true));
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.step));
        staging->transition(c.step);
        EXPECT_EQ(panel->layout(), (ControlPanelStore::Layout{c.open, c.visible, true, ControlPanelStore::equalWeights()}));
    }
    flow->finish();
    // One finish() undoes five layout changes, so the layout restored is the one from before the
    // tour and not that of the previous stop.
    EXPECT_EQ(panel->layout(), before);
}
