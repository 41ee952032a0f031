// What the tour's stops play on the window: the word the search stop types, the pointer's waits that
// a step change silences without waking them, each stop's script with motion on and off, and the
// revert that puts back everything a demonstration changed, the selection too.
#include "BrowserFixtures.h"
#include "support/ManualTourClock.h"
#include "support/TestSupport.h"

#include "Core/Settings/AppSettings.h"
#include "Core/Stores/ControlPanelStore.h"
#include "Core/Tour/ProductTourFlow.h"
#include "Core/Tour/TourDemonstrations.h"
#include "Core/Tour/TourPointerDriver.h"
#include "Core/Tour/TourStaging.h"
#include "Platform/Defaults.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace qm;
using namespace browsertest;
using Section = ControlPanelStore::Section;

TEST(TourSampleWord, FirstLongNameStartingWithALetter)
{
    struct Case {
        QStringList names;
        QString word;
    };
    const QList<Case> cases = {
        {{"IMG_2041.jpg", "Quarterly Report.pdf"}, "img_"},
        {{"2020.png", "Budget.xlsx"}, "budg"},   // a name starting with a digit is passed over
        {{"12.png"}, "12"},                      // none qualifies: the first, shorter than four
        {{}, "phot"},                            // nothing shown: four characters of "photo"
        {{"abc.txt", "archive.tar.gz"}, "arch"}, // "abc" is too short; only the last extension goes
        {{".hidden", "x"}, ".hid"},              // a leading dot starts no extension (nor a letter)
        {{"Ésope.md"}, "ésop"},
        {{"e\u0301tude.txt"}, "e\u0301tud"},     // a letter with its combining mark counts once
    };
    for (const Case& c : cases) {
        QList<FileItem> items;
        for (const QString& name : c.names)
            items.append(file(name));
        EXPECT_EQ(tourSampleWord(items), c.word) << c.names.join(',').toStdString();
    }
}

TEST(TourScriptRunner, AWaitGoesOnOnlyInItsOwnGeneration)
{
    struct Case {
        const char* what;
        std::function<void(TourPointerDriver&, TourScriptRunner&)> during;   // 50 ms into the wait
        qint64 woken;    // when the wait is over (-1: never)
        bool goesOn;
    };
    const QList<Case> cases = {
        {"undisturbed", {}, 100, true},
        {"hidden by leave", [](TourPointerDriver& p, TourScriptRunner&) { p.leave(); }, 100, true},
        {"reset: not woken, stops at the end", [](TourPointerDriver& p, TourScriptRunner&) { p.reset(); }, 100, false},
        {"cancelled: ends at once", [](TourPointerDriver&, TourScriptRunner& r) { r.cancel(); }, 50, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qmtest::ManualTourClock clock;
        TourPointerDriver pointer;
        TourScriptRunner runner(pointer, clock.timers()());
        qint64 after = -1;
        bool went = false;
        runner.run({{[&] { pointer.enter({10, 10}); }}, {{}, 100}, {[&] { went = true; }}});
        EXPECT_TRUE(pointer.visible());
        clock.advance(50);
        if (c.during)
            c.during(pointer, runner);
        if (!runner.isRunning())
            after = clock.now();
        clock.advance(49);
        EXPECT_FALSE(went);
        clock.advance(1);
        if (after < 0 && !runner.isRunning())
            after = clock.now();
        EXPECT_EQ(after, c.woken);
        EXPECT_EQ(went, c.goesOn);
        clock.advance(1000);
        EXPECT_EQ(went, c.goesOn) << "a stopped script never goes on later";
    }
}

TEST(TourPointerDriver, ResetHidesReleasesAndClearsTheRippleAtOnce)
{
    TourPointerDriver pointer;
    pointer.enter({100, 50});
    const int glide = pointer.move({200, 80}, 0.35);
    EXPECT_EQ(glide, 400) << "the glide plus 50 ms";
    EXPECT_EQ(pointer.move({200, 80}, 0.5), 550);
    pointer.press();
    EXPECT_TRUE(pointer.pressed());
    EXPECT_EQ(pointer.rippleCentre(), QPointF(200, 80));
    EXPECT_EQ(pointer.rippleScale(), 1.6);
    EXPECT_EQ(pointer.rippleMs(), 550);
    const qint64 epoch = pointer.epoch();
    pointer.reset();
    EXPECT_EQ(pointer.epoch(), epoch + 1);
    EXPECT_FALSE(pointer.visible());
    EXPECT_FALSE(pointer.pressed());
    EXPECT_EQ(pointer.rippleOpacity(), 0);
    EXPECT_EQ(pointer.fadeMs(), 0) << "the pointer vanishes, it does not fade";
    EXPECT_EQ(pointer.rippleMs(), 0);
    EXPECT_EQ(pointer.cursor(), QPointF(200, 80)) << "the tip stays; the next enter places it";
}

namespace {

class TourDemonstrationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = qmtest::makeTempDir(QStringLiteral("demo"));
        for (const char* name : {"Budget.xlsx", "cherry.txt", "notes.md"})
            makeFile(QDir(dir).filePath(QString::fromUtf8(name)), 10);
        defaults = std::make_unique<Defaults>(qmtest::makeTempDir(QStringLiteral("demodefaults")) + QStringLiteral("/defaults.plist"));
        panel = std::make_unique<ControlPanelStore>(*defaults, true, ControlPanelStore::Options{});
        AppSettings::shared().setHasCompletedFirstLaunch(true);
        flow = std::make_unique<ProductTourFlow>(AppSettings::shared(), *panel);
        flow->setTimers(clock.timers());
        browser = openBrowser(dir, settings);
        staging = std::make_unique<TourStaging>(*browser, *panel, *flow);
        runner = std::make_unique<TourScriptRunner>(pointer, flow->makeTimer());
        ASSERT_TRUE(flow->start(true));
        QObject::connect(&pointer, &TourPointerDriver::cursorChanged, [this] { tips.append(pointer.cursor()); });
    }
    void TearDown() override { flow->finish(); }

    // The step change to `step`, then its demonstration as the overlay starts it: the stop's revert
    // first, then the script read from the window as it is.
    void show(TourStep step, bool animate = true)
    {
        runner->cancel();
        pointer.reset();
        staging->transition(step);
        moved = false;
        flow->runStopUndo();
        runner->run(tourDemonstration(step, stageFor(animate)));
    }
    TourStage stageFor(bool animate)
    {
        return {*browser, *panel, pointer, [this](const QString& a) { return frames.value(a); },
                [this] { moved = true; }, animate};
    }
    // Moves the clock on until `done` holds (at most `limit` ms), in 10 ms ticks.
    bool runUntil(const std::function<bool()>& done, qint64 limit = 10000)
    {
        for (qint64 t = 0; t <= limit; t += 10) {
            if (done())
                return true;
            clock.advance(10);
        }
        return done();
    }
    QString path(const char* name) const { return QDir(dir).filePath(QString::fromUtf8(name)); }

    QString dir;
    TestSettings settings;
    qmtest::ManualTourClock clock;
    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<ControlPanelStore> panel;
    std::unique_ptr<ProductTourFlow> flow;
    std::unique_ptr<Browser> browser;
    std::unique_ptr<TourStaging> staging;
    TourPointerDriver pointer;
    std::unique_ptr<TourScriptRunner> runner;
    QHash<QString, QRectF> frames{
        {TourAnchor::search, {300, 10, 200, 30}},       {TourAnchor::filter, {600, 10, 80, 30}},
        {TourAnchor::dashboardRow, {10, 100, 180, 30}}, {TourAnchor::favorites, {10, 140, 180, 30}},
        {TourAnchor::collections, {10, 180, 180, 30}},  {TourAnchor::settings, {10, 600, 180, 30}},
        {TourAnchor::panelToggle, {900, 10, 30, 30}},   {TourAnchor::shelfTab, {20, 20, 60, 24}},
        {TourAnchor::operationsTab, {880, 60, 60, 24}}, {TourAnchor::stackHandle, {800, 300, 200, 8}},
        {TourAnchor::panelStack, {800, 60, 200, 618}},
    };
    bool moved = false;
    QList<QPointF> tips;   // every place the pointer's tip was set to, in order
};

} // namespace

TEST_F(TourDemonstrationTest, SearchTypesTheWordOntoTheSavedQueryAndALeftStopStopsTyping)
{
    browser->setQuery(QStringLiteral("x"));
    ASSERT_TRUE(settle(*browser));
    show(TourStep::search);
    const QString word = tourSampleWord(browser->visibleItems());
    EXPECT_EQ(word, QStringLiteral("budg"));
    ASSERT_TRUE(runUntil([&] { return pointer.visible(); }));
    EXPECT_EQ(tips, (QList<QPointF>{{400 - 240, 25 + 90}, {400, 25}})) << "in from the lower left of the field";
    // Each character lands on what the field holds, 90 ms apart.
    ASSERT_TRUE(runUntil([&] { return browser->query() == QStringLiteral("xb"); }));
    EXPECT_EQ(pointer.cursor(), QPointF(400, 25));
    const qint64 first = clock.now();
    ASSERT_TRUE(runUntil([&] { return browser->query() == QStringLiteral("xbu"); }));
    EXPECT_EQ(clock.now() - first, 90);

    // The person moves on mid-word: the saved query is back, the pointer gone, and no more letters.
    show(TourStep::filter);
    EXPECT_EQ(browser->query(), QStringLiteral("x"));
    EXPECT_FALSE(pointer.visible());
    clock.advance(5000);
    EXPECT_EQ(browser->query(), QStringLiteral("x"));
}

TEST_F(TourDemonstrationTest, FilterClicksTheOtherModeFirstAndFlipsBack)
{
    struct Case {
        ViewMode start;
        double firstX;   // a quarter of the control in grid, three quarters in list
        double secondX;
    };
    for (const Case c : {Case{ViewMode::grid, 620, 660}, Case{ViewMode::list, 660, 620}}) {
        SCOPED_TRACE(int(c.start));
        show(TourStep::browse);
        browser->setViewMode(c.start);
        show(TourStep::filter);
        ASSERT_TRUE(runUntil([&] { return pointer.pressed(); }));
        EXPECT_EQ(pointer.cursor(), QPointF(c.firstX, 25));
        ASSERT_TRUE(runUntil([&] { return browser->viewMode() != c.start; }));
        ASSERT_TRUE(runUntil([&] { return pointer.pressed(); }));
        EXPECT_EQ(pointer.cursor(), QPointF(c.secondX, 25));
        ASSERT_TRUE(runUntil([&] { return browser->viewMode() == c.start; }));
        ASSERT_TRUE(runUntil([&] { return !runner->isRunning(); }));
        EXPECT_FALSE(pointer.visible());
    }
}

TEST_F(TourDemonstrationTest, WithMotionOffAStopMakesItsChangeAtOnceOrNone)
{
    struct Case {
        TourStep step;
        std::function<bool()> changed;
        bool atOnce;   // else nothing changes at all
        bool marks;
    };
    const QList<Case> cases = {
        {TourStep::search, [&] { return !browser->query().isEmpty(); }, false, false},
        {TourStep::filter, [&] { return browser->viewMode() != ViewMode::list; }, false, false},
        {TourStep::dashboard, [&] { return browser->showStorage(); }, true, true},
        {TourStep::favorites, [&] { return browser->isFavoritesView(); }, true, true},
        {TourStep::collections, [] { return false; }, false, false},
        {TourStep::shelf, [&] { return panel->isShowing(Section::shelf); }, true, true},
        {TourStep::operations, [&] { return panel->isShowing(Section::operations); }, true, true},
        {TourStep::settings, [] { return false; }, false, false},
    };
    browser->setViewMode(ViewMode::list);
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.step));
        show(c.step, false);
        EXPECT_EQ(c.changed(), c.atOnce);
        clock.advance(5000);
        EXPECT_EQ(c.changed(), c.atOnce);
        EXPECT_EQ(moved, c.marks);
        EXPECT_FALSE(pointer.visible()) << "no pointer without motion";
        show(TourStep::browse);   // puts it back
    }
}

TEST_F(TourDemonstrationTest, APanelStopClicksItsTabAndTheSpotlightFollows)
{
    // The shelf tab sits in the top left corner: the pointer comes in no closer than 40 to the edges.
    show(TourStep::shelf);
    ASSERT_TRUE(runUntil([&] { return pointer.visible(); }));
    EXPECT_EQ(tips.value(0), QPointF(40, 40));
    EXPECT_FALSE(panel->isShowing(Section::shelf));
    ASSERT_TRUE(runUntil([&] { return panel->isShowing(Section::shelf); }));
    EXPECT_FALSE(moved);
    ASSERT_TRUE(runUntil([&] { return moved; }));

    // The split stop drags the divider a tenth of the stack down while details gains on the shelf.
    show(TourStep::split);
    const double details = panel->weight(Section::details);
    ASSERT_TRUE(runUntil([&] { return pointer.pressed(); }));
    const QPointF handle(900, 304);
    EXPECT_EQ(pointer.cursor(), handle);
    ASSERT_TRUE(runUntil([&] { return pointer.cursor() != handle; }));
    EXPECT_EQ(pointer.cursor(), QPointF(900, 304 + 60));
    EXPECT_EQ(pointer.cursorMs(), 600);
    EXPECT_GT(panel->weight(Section::details), details);
    EXPECT_TRUE(pointer.pressed()) << "held through the drag";
    ASSERT_TRUE(runUntil([&] { return !pointer.pressed(); }));
}

TEST_F(TourDemonstrationTest, TheFavoritesRevertPutsTheSelectionBack)
{
    browser->setSelected({path("cherry.txt"), path("notes.md")});
    browser->setSelection(path("notes.md"));
    const auto history = browser->history();
    show(TourStep::favorites);
    ASSERT_TRUE(runUntil([&] { return browser->isFavoritesView(); }));
    ASSERT_TRUE(runUntil([&] { return moved; }));
    EXPECT_TRUE(browser->selected().isEmpty());
    show(TourStep::collections);   // the next step change runs the revert
    ASSERT_TRUE(settle(*browser));
    EXPECT_FALSE(browser->isFavoritesView());
    EXPECT_EQ(browser->selected(), (QSet<QString>{path("cherry.txt"), path("notes.md")}));
    EXPECT_EQ(browser->selection(), path("notes.md"));
    EXPECT_EQ(browser->history(), history);
}

TEST_F(TourDemonstrationTest, ADemonstrationThatStartsAgainStartsFromTheSavedState)
{
    show(TourStep::filter);
    ASSERT_TRUE(runUntil([&] { return browser->viewMode() == ViewMode::grid; }));
    // Its anchors went and came back: the overlay starts it again, prologue first.
    runner->cancel();
    flow->runStopUndo();
    EXPECT_EQ(browser->viewMode(), ViewMode::list);
    EXPECT_TRUE(flow->hasStopUndo()) << "the revert stays armed";
}

TEST(TourStartAfterOnboarding, StartsHalfASecondLater)
{
    Defaults defaults(qmtest::makeTempDir(QStringLiteral("onboardtour")) + QStringLiteral("/defaults.plist"));
    ControlPanelStore panel(defaults, true, ControlPanelStore::Options{});
    AppSettings::shared().setHasCompletedFirstLaunch(true);
    AppSettings::shared().setHasCompletedProductTour(false);
    qmtest::ManualTourClock clock;
    ProductTourFlow flow(AppSettings::shared(), panel);
    flow.setTimers(clock.timers());
    flow.startAfterOnboarding();
    EXPECT_TRUE(flow.isStartPending());
    clock.advance(499);
    EXPECT_FALSE(flow.isActive());
    clock.advance(1);
    EXPECT_TRUE(flow.isActive());
    flow.finish();
}
