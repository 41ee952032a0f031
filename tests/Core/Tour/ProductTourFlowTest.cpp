// The tour's run: when it may start, its steps, what finishing puts back and records, and the panel
// layout it never stores.
#include "Core/Settings/AppSettings.h"
#include "Core/Stores/ControlPanelStore.h"
#include "Core/Tour/ProductTourFlow.h"
#include "Core/Window/Presenter.h"
#include "Core/Window/WindowPresenter.h"
#include "Platform/Defaults.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace qm;
using Section = ControlPanelStore::Section;

namespace {

// Runs the real flow, panel store and presenter over a defaults file in a temporary directory.
// Only the settings are shared by the whole process, so their two flags carry over from test to
// test and must be set before use.
class ProductTourFlowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_path = qmtest::makeTempDir(QStringLiteral("tour")) + QStringLiteral("/defaults.plist");
        defaults = std::make_unique<Defaults>(m_path);
        panel = std::make_unique<ControlPanelStore>(*defaults, true, ControlPanelStore::Options{});
        // First launch done and tour not yet seen is the state in which an unforced start
        // succeeds; tests that need another state set it themselves.
        settings().setHasCompletedFirstLaunch(true);
        settings().setHasCompletedProductTour(false);
        flow = std::make_unique<ProductTourFlow>(settings(), *panel);
        flow->setPresenter(&presenter);
    }
    static AppSettings& settings() { return AppSettings::shared(); }
    // The layout as the next start reads it from the stored keys.
    // (Whether it is open is the settings' business, not the store's: `open` is taken as given.)
    std::string stored(bool open)
    {
        // Flushes the defaults but not the panel, so a change still waiting in the panel is not
        // pushed out by this check. The second Defaults then reads the file itself instead of
        // values held in memory.
        defaults->flush();
        Defaults reread(m_path);
        return text(ControlPanelStore(reread, open, ControlPanelStore::Options{}).layout());
    }
    // Turns a layout into one line, so that two layouts compare as strings and a failure prints
    // both. Sections keep their visible order, and a change of order counts as a difference.
    static std::string text(const ControlPanelStore::Layout& l)
    {
        QStringList parts{l.isOpen ? "open" : "closed", l.isSplit ? "split" : "single"};
        for (Section s : l.visible)
            parts << ControlPanelStore::rawValue(s);
        for (auto it = l.weights.cbegin(); it != l.weights.cend(); ++it)
            parts << ControlPanelStore::rawValue(it.key()) + QLatin1Char('=') + QString::number(it.value());
        return parts.join(QLatin1Char(' ')).toStdString();
    }

    QString m_path;
    // Members are destroyed in reverse order: the flow goes before the presenter and panel it was
    // given, and the panel before its defaults. Keep that order when adding members.
    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<ControlPanelStore> panel;
    Presenter presenter{WindowPresenter::catalogue()};
    std::unique_ptr<ProductTourFlow> flow;
};

} // namespace

TEST_F(ProductTourFlowTest, StartIsRefusedInThreeCases)
{
    struct Case {
        const char* name;
        bool firstRunDone;
        bool seen;
        bool running;
        bool force;
        bool starts;
    };
    // Force overrides only the "already seen" refusal. It helps neither before the first run nor
    // while a tour is running.
    const QList<Case> cases = {
        {"before the first run, unforced", false, false, false, false, false},
        {"before the first run, even forced", false, false, false, true, false},
        {"already seen, unforced", true, true, false, false, false},
        {"already seen, forced", true, true, false, true, true},
        {"while running", true, false, true, true, false},
        {"first time after the first run", true, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        flow = std::make_unique<ProductTourFlow>(settings(), *panel);
        flow->setPresenter(&presenter);
        // The flags are first set so that a start is allowed, which the running row needs for its
        // own start; the row's flags follow only after that.
        settings().setHasCompletedFirstLaunch(true);
        settings().setHasCompletedProductTour(false);
        if (c.running) {
            ASSERT_TRUE(flow->start(false));
            // Leaves the first step, so a refused start that wrongly went back to browse would
            // show up as a changed step.
            flow->advance();
        }
        settings().setHasCompletedFirstLaunch(c.firstRunDone);
        settings().setHasCompletedProductTour(c.seen);
        const TourStep before = flow->step();
        EXPECT_EQ(flow->start(c.force), c.starts);
        EXPECT_EQ(flow->isActive(), c.starts || c.running);
        EXPECT_EQ(presenter.contains(WindowPresenter::tour), flow->isActive());
        if (c.starts)
            EXPECT_EQ(flow->step(), TourStep::browse);
        else
            EXPECT_EQ(flow->step(), before);
        settings().setHasCompletedFirstLaunch(true);
        // The presenter is shared by all rows, so a tour still running must end before the next
        // row checks what it contains.
        flow->finish();
    }
}

TEST_F(ProductTourFlowTest, StepsForwardAndBackThenFinishesAfterTheLast)
{
    ASSERT_TRUE(flow->start(false));
    EXPECT_TRUE(presenter.blocksContent()) << "the window keeps still under the tour";
    // Going back on the first step stays there.
    flow->back();
    EXPECT_EQ(flow->step(), TourStep::browse);
    // Counting from 1 makes one advance fewer than there are steps, which lands on the last step
    // instead of finishing.
    for (int i = 1; i < kTourStepCount; ++i)
        flow->advance();
    EXPECT_EQ(flow->step(), TourStep::settings);
    flow->back();
    EXPECT_EQ(flow->step(), TourStep::split);
    // The first advance returns from split to settings, the second goes past the last step and so
    // finishes the tour.
    flow->advance();
    flow->advance();
    EXPECT_FALSE(flow->isActive());
    EXPECT_TRUE(settings().hasCompletedProductTour());
    EXPECT_FALSE(presenter.contains(WindowPresenter::tour));
    EXPECT_FALSE(flow->start(false)) << "seen: only a forced start runs it again";
    EXPECT_TRUE(flow->start(true));
    EXPECT_EQ(flow->step(), TourStep::browse);
}

TEST_F(ProductTourFlowTest, FinishRunsTheRevertThenTheRestoreOnceEach)
{
    ASSERT_TRUE(flow->start(false));
    QStringList ran;
    flow->setStopUndo([&] { ran << "undo"; });
    flow->setWindowRestore([&] { ran << "restore"; });
    flow->finish();
    // The second call must find nothing left to run: both hooks are dropped once used, so the list
    // holds each word once.
    flow->finish();
    EXPECT_EQ(ran, (QStringList{"undo", "restore"}));
    EXPECT_FALSE(flow->hasStopUndo());
    EXPECT_FALSE(flow->hasWindowRestore());
}

TEST_F(ProductTourFlowTest, ARevertThatEndsTheTourAgainFindsItEnding)
{
    ASSERT_TRUE(flow->start(false));
    int restores = 0;
    // The revert calls finish() from inside finish(). The flow has to count as ending before it
    // runs the revert, or the two would call each other without end; the restore must still run
    // just once.
    flow->setStopUndo([&] { flow->finish(); });
    flow->setWindowRestore([&] { ++restores; });
    flow->finish();
    EXPECT_EQ(restores, 1);
    EXPECT_FALSE(flow->isActive());
}

// The tour rearranges the panel; what is stored stays the layout from before it, whether the tour
// ends, the program quits mid-tour (its flush) or it crashes (nothing more written).
TEST_F(ProductTourFlowTest, ThePanelLayoutStoredIsTheOneFromBeforeTheTour)
{
    panel->setLayout({true, {Section::details, Section::operations}, true, ControlPanelStore::equalWeights()});
    panel->setWeight(Section::details, 2.0);   // its save still pending when the tour starts
    // Without a save still waiting, the next comparison could not show that start() is what writes
    // it.
    ASSERT_TRUE(panel->hasPendingSave());
    const ControlPanelStore::Layout before = panel->layout();
    ASSERT_TRUE(flow->start(false));
    EXPECT_EQ(stored(true), text(before)) << "the pending save is stored by the start";

    // What the tour's stops do to the panel, then the quit's flush.
    panel->setLayout({false, {Section::details}, true, ControlPanelStore::equalWeights()});
    // Together these calls change the open state, sections, split and weights, so a leak of any
    // stored part would alter the text compared below.
    panel->setVisible({Section::shelf});
    panel->setSplit(false);
    panel->setWeight(Section::shelf, 3.0);
    panel->flush();
    EXPECT_FALSE(panel->hasPendingSave());
    EXPECT_EQ(stored(true), text(before)) << "nothing of the tour's reached the store";

    flow->finish();
    // Compares the whole live layout, including whether the panel is open, which stored() only
    // takes from its argument.
    EXPECT_EQ(panel->layout(), before);
    EXPECT_EQ(stored(true), text(before));
    // Saving is suspended only for the length of the tour; were it left so, later changes by the
    // user would not be kept.
    EXPECT_FALSE(panel->persistenceSuspended());
}
