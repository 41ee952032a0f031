// The chart kit's drawn items in a window (offscreen platform), driven by real pointer and key
// events: the line chart's hover, pin, arrow keys, Escape and gap labels; the storage meter's readout
// and the donut's focus.

#include "ChartPrimitives.h"
#include "ChartVisibility.h"
#include "DashboardSurfaces.h"
#include "RollingFigure.h"
#include "DonutChartItem.h"
#include "LineChartItem.h"
#include "StorageMeterItem.h"
#include "Core/Charts/ChartGeometry.h"
#include "Core/Settings/AppSettings.h"
#include "support/QmlWindow.h"
#include "support/TestSupport.h"
#include "support/WholePicture.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace qm;
using namespace std::chrono_literals;

namespace {

class ChartView : public ::testing::Test {
protected:
    void TearDown() override
    {
        qml.close();
        if (restartedSheens) {
            ChartVisibility::shared().setClock({});
            ChartVisibility::shared().setOnScreen(wasOnScreen);
        }
    }
    // The charts' clock told by `now` from here on, and the dashboard brought on screen afresh: the
    // sheens restart at `now` (100 s). TearDown gives back the real clock and the on-screen flag.
    void restartSheens()
    {
        ChartVisibility& charts = ChartVisibility::shared();
        restartedSheens = true;
        wasOnScreen = charts.onScreen();
        charts.setClock([this] { return now; });
        charts.setOnScreen(false);
        charts.setOnScreen(true);
    }
    double now = 100;
    bool restartedSheens = false, wasOnScreen = false;

    // A window holding `body` (items inside a root Item that records an Escape reaching it).
    void open(const QByteArray& body, QSize size = {400, 200})
    {
        ASSERT_TRUE(qml.open("Item { id: host; objectName: \"host\"; anchors.fill: parent; focus: true\n"
                             "property int escapes: 0\nKeys.onEscapePressed: escapes++\n" + body + "\n}", size))
            << qml.error().toStdString();
        window = qml.window.get();
    }
    template <class T>
    T* item(const char* name) { return qml.item<T>(name); }

    qmtest::QmlWindow qml;
    QQuickWindow* window = nullptr;
};

// Three points 0, 1, 2 across a 400-point chart without a scale: pixels at x 0, 200, 400.
const QByteArray threePoints =
    "LineChartItem { id: chart; objectName: \"chart\"; width: 400; height: 200; showsArea: false\n"
    "points: [{id: 10, x: 0, y: 1}, {id: 11, x: 1, y: 3}, {id: 12, x: 2, y: 2}] }";

TEST_F(ChartView, HoverClickAndKeysFollowTheRules)
{
    open(threePoints);
    auto* chart = item<LineChartItem>("chart");
    ASSERT_TRUE(chart);
    ASSERT_EQ(chart->pixelList().size(), 3);

    // Exactly halfway between the first two points: the left one.
    QTest::mouseMove(window, QPoint(100, 100));
    ASSERT_TRUE(qmtest::waitUntil([&] { return chart->hovered().isValid(); }, 20s));
    EXPECT_EQ(chart->hovered().toLongLong(), 10);
    QTest::mouseMove(window, QPoint(101, 100));
    ASSERT_TRUE(qmtest::waitUntil([&] { return chart->hovered().toLongLong() == 11; }, 20s));

    // A click pins the hovered point, a second click unpins it.
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(101, 100));
    EXPECT_EQ(chart->selection().toLongLong(), 11);
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(101, 100));
    EXPECT_FALSE(chart->selection().isValid());
    EXPECT_TRUE(chart->hasActiveFocus());

    // Escape with nothing pinned passes on to the host.
    auto* host = item<QQuickItem>("host");
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_EQ(host->property("escapes").toInt(), 1);

    // Left with nothing pinned pins the second-to-last; at the start it stays and is handled.
    QTest::keyClick(window, Qt::Key_Left);
    EXPECT_EQ(chart->selection().toLongLong(), 11);
    QTest::keyClick(window, Qt::Key_Left);
    QTest::keyClick(window, Qt::Key_Left);
    EXPECT_EQ(chart->selection().toLongLong(), 10);
    // Escape now unpins and is taken by the chart.
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(chart->selection().isValid());
    EXPECT_EQ(host->property("escapes").toInt(), 1);
    QTest::keyClick(window, Qt::Key_Right);
    EXPECT_EQ(chart->selection().toLongLong(), 12);

    // Leaving: the pinned point is active again.
    QTest::mouseMove(window, QPoint(5, 100));
    ASSERT_TRUE(qmtest::waitUntil([&] { return chart->hovered().toLongLong() == 10; }, 20s));
    EXPECT_EQ(chart->active().toLongLong(), 10);
}

// Two runs whose facing points stand `gap` points apart, in a 400-point chart (x 0 ... 400).
QByteArray twoRuns(double gap)
{
    const double b = gap / 400.0 * 10.0; // x of the first point after the break, on a 0 ... 10 axis
    return QByteArray("LineChartItem { objectName: \"chart\"; width: 400; height: 200\n points: [")
           + "{id: 1, x: 0, y: 1}, {id: 2, x: " + QByteArray::number(b, 'g', 17) + ", y: 2, breaksBefore: true},"
           + "{id: 3, x: 10, y: 3}] }";
}

TEST_F(ChartView, GapLabelFromSeventyTwoPoints)
{
    for (const auto& [gap, labels] : {std::pair{72.0, 1}, std::pair{71.0, 0}}) {
        SCOPED_TRACE(gap);
        open(twoRuns(gap));
        auto* chart = item<LineChartItem>("chart");
        ASSERT_TRUE(chart);
        EXPECT_EQ(chart->gapLabels().size(), labels);
    }
}

TEST_F(ChartView, MeterReadsOutTheSegmentUnderThePointer)
{
    // Two halves of a used width of 200 (height 12): blocks of 98 at x 0 and 100.
    open("StorageMeterItem { objectName: \"meter\"; y: 50; width: 400; height: 12; fraction: 0.5; showsReadout: true;"
         "total: 1000; segments: [{hex: 0x4FD1C5, fraction: 0.5, label: \"Apps\", bytes: 100},"
         "{hex: 0x8A66FF, fraction: 0.5, label: \"Media\", bytes: 400}] }");
    auto* meter = item<StorageMeterItem>("meter");
    ASSERT_TRUE(meter);
    struct Probe {
        int x;
        QString want;
    };
    for (const Probe& p : {Probe{99, "5231045-Apps"}, Probe{100, "9070335-Media"}, Probe{201, ""}}) {
        SCOPED_TRACE(p.x);
        QTest::mouseMove(window, QPoint(p.x, 56));
        ASSERT_TRUE(qmtest::waitUntil([&] { return meter->hovered() == p.want; }, 20s));
    }
    QTest::mouseMove(window, QPoint(150, 56));
    ASSERT_TRUE(qmtest::waitUntil([&] { return !meter->readout().isEmpty(); }, 20s));
    EXPECT_EQ(meter->readout().value("title").toString(), "Media");
    EXPECT_EQ(meter->readoutX(), 150);
}

TEST_F(ChartView, DonutFocusFollowsTheRing)
{
    open("DonutChartItem { objectName: \"donut\"; width: 200; height: 200;"
         "slices: [{id: \"a\", label: \"A\", value: 1, hex: 0x336699}, {id: \"b\", label: \"B\", value: 3, hex: 0x993366}] }",
         {200, 200});
    auto* donut = item<DonutChartItem>("donut");
    ASSERT_TRUE(donut);
    QTest::mouseMove(window, QPoint(125, 40)); // upper right: the first quarter
    ASSERT_TRUE(qmtest::waitUntil([&] { return donut->focusedSlice() == "a"; }, 20s));
    QTest::mouseMove(window, QPoint(30, 100)); // nine o'clock
    ASSERT_TRUE(qmtest::waitUntil([&] { return donut->focusedSlice() == "b"; }, 20s));
    QTest::mouseMove(window, QPoint(100, 100)); // the hole
    ASSERT_TRUE(qmtest::waitUntil([&] { return donut->focusedSlice().isEmpty(); }, 20s));
}

// Moving the pointer repaints the overlay only: the cached curve is drawn once.
TEST_F(ChartView, PointerSweepKeepsTheCachedCurve)
{
    open(threePoints);
    auto* chart = item<LineChartItem>("chart");
    ASSERT_TRUE(qmtest::waitUntil([&] { return chart->curveRenders() >= 1; }, 20s));
    const int before = chart->curveRenders();
    for (int x = 0; x <= 400; x += 40) {
        QTest::mouseMove(window, QPoint(x, 100));
        QImage frame = window->grabWindow(); // forces a frame
        ASSERT_FALSE(frame.isNull());
    }
    EXPECT_EQ(chart->curveRenders(), before);
}

// The card frame answers only inside its rounded plate; the ground is the accent-tinted near-black.
TEST_F(ChartView, TileTakesClicksInsideItsRoundedCornersOnly)
{
    open("DashboardGround { objectName: \"ground\"; anchors.fill: parent; strength: 0 }\n"
         "DashboardTile { objectName: \"tile\"; x: 0; y: 0; width: 200; height: 120; tone: \"promo\"\n"
         "  property int taps: 0\n  TapHandler { onTapped: parent.parent.taps++ } }");
    auto* tile = item<QQuickItem>("tile");
    auto* ground = item<DashboardGround>("ground");
    ASSERT_TRUE(tile && ground);
    auto* plate = qobject_cast<TileSurface*>(tile->property("surface").value<QObject*>());
    ASSERT_TRUE(plate);
    EXPECT_TRUE(plate->property("hero").toBool());
    EXPECT_DOUBLE_EQ(plate->property("strength").toDouble(), 1.3);

    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(2, 2)); // cut off by the corner
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(100, 60));
    ASSERT_TRUE(qmtest::waitUntil([&] { return tile->property("taps").toInt() >= 1; }, 20s));
    EXPECT_EQ(tile->property("taps").toInt(), 1);

    // Without the field the ground shows bare (the purple accent at the middle intensity: #12101A).
    const QImage frame = window->grabWindow();
    EXPECT_EQ(QColor(frame.pixel(390, 190)), ground->groundColor());
    EXPECT_EQ(ground->groundColor(), QColor(0x12, 0x10, 0x1A));
}

// The ground holds its field at the field's own size with its four corners, the scene graph
// stretching the field between them: on screen it shows the pixels of the picture painted whole.
TEST_F(ChartView, GroundShowsTheWholePicturesPixels)
{
    AppSettings& settings = AppSettings::shared();
    const int ambientWas = settings.ambientLight();
    settings.setAmbientLight(100);   // the brightest field
    struct Case {
        const char* name;
        QByteArray qml;
    };
    const Case cases[] = {
        {"rounded", "width: 380; radius: 14; strength: 1"},
        {"square", "width: 380; radius: 0; strength: 1"},
        {"faint", "width: 380; radius: 26; strength: 0.4"},
        {"smaller than its corners", "width: 24; radius: 14; strength: 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open("DashboardGround { objectName: \"ground\"; x: 10; y: 6; height: 188; " + c.qml + " }");
        auto* ground = item<DashboardGround>("ground");
        ASSERT_TRUE(ground);
        EXPECT_LE(qmtest::worstAgainstWholePicture(window->grabWindow(), *ground, Qt::black), 2);
        qml.close();
    }
    settings.setAmbientLight(ambientWas);
}

// A rolling figure: one roll at a time, values meanwhile coalesced, instant changes void the landing.
TEST(RollingFigure, RollsCoalescesAndLands)
{
    RollingFigure figure;
    QSignalSpy rolls(&figure, &RollingFigure::rollStarted);
    figure.setText(QStringLiteral("1.2 GB"));
    EXPECT_EQ(figure.shown(), QStringLiteral("1.2 GB"));
    EXPECT_EQ(rolls.count(), 0); // the first text shows as it is

    struct Step {
        const char* text;
        bool fades;
    } steps[] = {{"1.5 GB", false}, {"900 MB", true}, {"1.1 GB", true}, {"1.3 GB", false}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.text);
        figure.setText(QString::fromLatin1(step.text));
        EXPECT_TRUE(figure.running());
        EXPECT_EQ(figure.shown(), QString::fromLatin1(step.text));
        EXPECT_EQ(figure.fades(), step.fades);
        figure.land(figure.generation());
        EXPECT_FALSE(figure.running());
    }
    figure.setText(QStringLiteral("1.3 GB")); // the same text again: nothing
    EXPECT_FALSE(figure.running());

    // Three quick changes: the roll to 1 lands, then one more roll straight to 3.
    figure.setText(QStringLiteral("1"));
    figure.setText(QStringLiteral("2"));
    figure.setText(QStringLiteral("3"));
    EXPECT_EQ(figure.shown(), QStringLiteral("1"));
    const int rollsBefore = int(rolls.count());
    figure.land(figure.generation() - 1); // a stale landing changes nothing
    EXPECT_EQ(figure.shown(), QStringLiteral("1"));
    figure.land(figure.generation());
    EXPECT_EQ(figure.shown(), QStringLiteral("3"));
    EXPECT_EQ(rolls.count(), rollsBefore + 1);

    // An instant change voids the roll in flight; the safety net then finds nothing to land.
    const int generation = figure.generation();
    figure.setInstantly(QStringLiteral("4"));
    EXPECT_FALSE(figure.running());
    EXPECT_FALSE(figure.fades());
    figure.land(generation);
    EXPECT_EQ(figure.shown(), QStringLiteral("4"));

    // Without motion every change shows at once.
    figure.setProperty("motion", false);
    figure.setText(QStringLiteral("5 GB"));
    EXPECT_EQ(figure.shown(), QStringLiteral("5 GB"));
    EXPECT_FALSE(figure.running());
}

// A roll whose animation never reports lands through the safety net and rolls on to the newest text.
TEST(RollingFigure, SafetyNetLandsAStuckRoll)
{
    RollingFigure figure;
    figure.setText(QStringLiteral("10 files"));
    figure.setText(QStringLiteral("11 files"));
    figure.setText(QStringLiteral("12 files"));
    ASSERT_TRUE(qmtest::waitUntil([&] { return figure.shown() == QStringLiteral("12 files"); }, 10s));
    ASSERT_TRUE(qmtest::waitUntil([&] { return !figure.running(); }, 10s));
}

// The change badge: arrow by sign, tone by sign, the percent without its sign, or the arrow alone.
TEST_F(ChartView, ChangeBadgeArrowToneAndPercent)
{
    open("Column { ChangeBadge { objectName: \"rise\"; bytes: 0; percent: 0.05 }\n"
         "ChangeBadge { objectName: \"fall\"; bytes: -12; percent: -0.05 }\n"
         "ChangeBadge { objectName: \"bare\"; bytes: 5; percent: NaN } }");
    struct Case {
        const char* name;
        const char* arrow;
        QColor tone;
        bool showsPercent;
    } cases[] = {
        {"rise", "arrow.up.right", ChartToneSource::color(0), true},
        {"fall", "arrow.down.right", ChartToneSource::color(-1), true},
        {"bare", "arrow.up.right", ChartToneSource::color(5), false},
    };
    EXPECT_NE(ChartToneSource::color(0), ChartToneSource::color(-1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* badge = item<QQuickItem>(c.name);
        ASSERT_TRUE(badge);
        auto* arrow = badge->findChild<QQuickItem*>(QStringLiteral("badgeArrow"));
        ASSERT_TRUE(arrow);
        EXPECT_EQ(arrow->property("name").toString(), QString::fromLatin1(c.arrow));
        EXPECT_EQ(badge->property("tone").value<QColor>(), c.tone);
        EXPECT_EQ(badge->property("showsPercent").toBool(), c.showsPercent);
    }
    auto* fallFigure = item<QQuickItem>("fall")->findChild<RollingFigure*>();
    ASSERT_TRUE(fallFigure);
    EXPECT_EQ(fallFigure->shown(), ChartToneSource::percent(0.05)); // the magnitude: no sign
}

// A figure or a progress ring that is not shown (its card, its button hidden) takes a new value at
// once: motion nobody sees only had the window drawn 60 times a second with nothing new in it. Shown,
// the figure rolls and the ring glides.
TEST_F(ChartView, HiddenFiguresAndRingsChangeAtOnce)
{
    open("Item { id: holder; objectName: \"holder\"; visible: false\n"
         "RollingText { objectName: \"figure\"; text: \"12 GB\" }\n"
         "ProgressArc { objectName: \"ring\"; fraction: 0.1 } }");
    auto* ring = item<QQuickItem>("ring");
    ASSERT_TRUE(ring);
    ring->setProperty("fraction", 0.6);
    EXPECT_DOUBLE_EQ(ring->property("span").toDouble(), 0.6);
    auto* figureView = item<QQuickItem>("figure");
    ASSERT_TRUE(figureView);
    auto* figure = figureView->findChild<RollingFigure*>();
    ASSERT_TRUE(figure);
    ASSERT_TRUE(figure->property("motion").isValid());
    figureView->setProperty("text", QStringLiteral("13 GB"));
    EXPECT_FALSE(figure->running());
    EXPECT_EQ(figure->shown(), QStringLiteral("13 GB"));

    item<QQuickItem>("holder")->setVisible(true);
    ASSERT_TRUE(figure->property("motion").toBool());
    figureView->setProperty("text", QStringLiteral("14 GB"));
    EXPECT_TRUE(figure->running());
    ring->setProperty("fraction", 0.9);
    EXPECT_LT(ring->property("span").toDouble(), 0.9);
}

// The charts' clock ticks only while some chart wants frames, the dashboard is on screen and motion
// is allowed; sheens restart from their first cycle.
TEST(ChartClock, TicksOnlyOnScreenWithMotionAndAWant)
{
    ChartVisibility& charts = ChartVisibility::shared();
    const bool was = charts.onScreen();
    QObject wanting;
    charts.setOnScreen(false);
    charts.wantFrames(&wanting, true);
    EXPECT_FALSE(charts.ticking());
    charts.setOnScreen(true);
    EXPECT_TRUE(charts.ticking());
    QSignalSpy frames(&charts, &ChartVisibility::frame);
    ASSERT_TRUE(frames.wait(20000));
    charts.wantFrames(&wanting, false);
    EXPECT_FALSE(charts.ticking());
    charts.wantFrames(&wanting, true);
    charts.setOnScreen(false);
    EXPECT_FALSE(charts.ticking());
    charts.setOnScreen(was);
}

// The dots and bead breathe only while someone looks: the pointer over the chart in the active
// window with motion allowed. Then the charts' clock runs and the chart takes its frames; otherwise
// (a pin alone, the pointer gone, another window active, motion off) the clock stops and the chart's
// frame count stands still.
TEST_F(ChartView, BreathesOnlyWhileThePointerIsOverItInTheActiveWindow)
{
    open(threePoints, {400, 300});
    auto* chart = item<LineChartItem>("chart");
    ASSERT_TRUE(chart);
    ChartVisibility& charts = ChartVisibility::shared();
    const bool wasOnScreen = charts.onScreen();
    charts.setOnScreen(true);
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, 20000));
    ASSERT_TRUE(ChartVisibility::motion());
    QQuickWindow other;
    other.resize(100, 100);

    const auto stillAfter = [&](const char* what) {
        SCOPED_TRACE(what);
        EXPECT_FALSE(charts.ticking());
        const int frames = chart->pulseFrames();
        QCoreApplication::processEvents();
        EXPECT_EQ(chart->pulseFrames(), frames);
    };
    const auto breathes = [&](const char* what) {
        SCOPED_TRACE(what);
        EXPECT_TRUE(charts.ticking());
        const int frames = chart->pulseFrames();
        EXPECT_TRUE(qmtest::waitUntil([&] { return chart->pulseFrames() >= frames + 3; }, 20s));
    };

    QTest::mouseMove(window, QPoint(200, 260)); // below the chart (a former test's pointer may rest on it)
    ASSERT_TRUE(qmtest::waitUntil([&] { return !chart->hovered().isValid(); }, 20s));
    stillAfter("at rest");
    chart->setSelection(11);
    stillAfter("pinned, the pointer elsewhere");
    QTest::mouseMove(window, QPoint(200, 100));
    ASSERT_TRUE(qmtest::waitUntil([&] { return chart->hovered().isValid(); }, 20s));
    breathes("the pointer over it");
    QTest::mouseMove(window, QPoint(200, 260)); // below the chart
    ASSERT_TRUE(qmtest::waitUntil([&] { return !chart->hovered().isValid(); }, 20s));
    stillAfter("the pointer gone");

    QTest::mouseMove(window, QPoint(200, 100));
    ASSERT_TRUE(qmtest::waitUntil([&] { return chart->hovered().isValid(); }, 20s));
    breathes("back over it");
    AppSettings::shared().setAnimationsEnabled(false);
    stillAfter("animations off");
    AppSettings::shared().setAnimationsEnabled(true);
    breathes("animations on again");
    other.show();
    other.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other, 20000));
    stillAfter("another window active");
    other.close();
    charts.setOnScreen(wasOnScreen);
}

// Between sweeps a bar's sheen lets the charts' clock go: once its band has left the bar, the clock
// stops until the next band is due (on the charts' injected clock, half a cycle later).
TEST_F(ChartView, SheensLetTheClockGoBetweenSweeps)
{
    open("ValueBarItem { objectName: \"bar\"; width: 300; height: 12; fraction: 0.5 }");
    ASSERT_TRUE(item<QQuickItem>("bar"));
    ChartVisibility& charts = ChartVisibility::shared();
    restartSheens();
    ASSERT_TRUE(ChartVisibility::motion());
    EXPECT_TRUE(charts.ticking());
    const GlintTiming timing = GlintTiming::forSeed(GlintTiming::seedForFraction(0.5));
    // Mid-sweep the clock keeps running; half a cycle in, the band is gone and the clock stops.
    QSignalSpy frames(&charts, &ChartVisibility::frame);
    now = 100 + GlintTiming::startWait + timing.delay + timing.duration * 0.2;
    ASSERT_TRUE(frames.wait(20000));
    EXPECT_TRUE(charts.ticking());
    now = 100 + GlintTiming::startWait + timing.delay + timing.duration * 0.5;
    ASSERT_TRUE(frames.wait(20000));
    EXPECT_FALSE(charts.ticking());
}

// A bar scrolled out of the window's view asks for no frames while its sheen sweeps (the window would
// draw them with nothing of the bar in them: a dashboard's cards below the fold kept a first start's
// window drawing 20 times a second for seconds); scrolled into view mid-sweep, it takes the sweep up
// where it stands.
TEST_F(ChartView, ABarOutOfViewSweepsWithoutFrames)
{
    open("Flickable { objectName: \"list\"; anchors.fill: parent; contentHeight: 1000; clip: true\n"
         "ValueBarItem { objectName: \"bar\"; y: 600; width: 300; height: 12; fraction: 0.5 } }",
         {400, 200});
    auto* bar = item<ValueBarItem>("bar");
    auto* list = item<QQuickItem>("list");
    ASSERT_TRUE(bar && list);
    ASSERT_FALSE(bar->inView());
    ChartVisibility& charts = ChartVisibility::shared();
    restartSheens();
    ASSERT_TRUE(ChartVisibility::motion());
    EXPECT_FALSE(charts.ticking());
    const GlintTiming timing = GlintTiming::forSeed(GlintTiming::seedForFraction(0.5));
    now = 100 + GlintTiming::startWait + timing.delay + timing.duration * 0.2;
    Q_EMIT charts.frame();
    EXPECT_FALSE(bar->sweeping());
    EXPECT_FALSE(charts.ticking());

    list->setProperty("contentY", 550);
    ASSERT_TRUE(qmtest::waitUntil([&] { return bar->inView(); }, 20s));
    ASSERT_TRUE(qmtest::waitUntil([&] { return charts.ticking(); }, 20s));
    Q_EMIT charts.frame();
    EXPECT_TRUE(bar->sweeping());
    // Away again mid-sweep: the clock stops at its next frame.
    list->setProperty("contentY", 0);
    ASSERT_TRUE(qmtest::waitUntil([&] { return !bar->inView(); }, 20s));
    Q_EMIT charts.frame();
    EXPECT_FALSE(bar->sweeping());
    EXPECT_FALSE(charts.ticking());
}

// A line chart's range glides to new data only while the chart is in the window's view; below the
// fold it takes the new range at once.
TEST_F(ChartView, ALineChartOutOfViewTakesItsNewRangeAtOnce)
{
    open("Flickable { objectName: \"list\"; anchors.fill: parent; contentHeight: 1000; clip: true\n"
         "LineChartItem { objectName: \"chart\"; y: 600; width: 300; height: 150\n"
         "points: [{id: 1, x: 0, y: 1}, {id: 2, x: 5, y: 3}, {id: 3, x: 10, y: 8}] } }",
         {400, 200});
    auto* chart = item<LineChartItem>("chart");
    auto* list = item<QQuickItem>("list");
    ASSERT_TRUE(chart && list);
    restartSheens();
    ASSERT_TRUE(ChartVisibility::motion());
    // New values over the same days: the value scale changes, the days stay.
    const auto setTop = [&](double top) {
        chart->setProperty("points", QVariantList{QVariantMap{{"id", 1}, {"x", 0}, {"y", 1}},
                                                  QVariantMap{{"id", 2}, {"x", 5}, {"y", 3}},
                                                  QVariantMap{{"id", 3}, {"x", 10}, {"y", top}}});
    };
    ASSERT_FALSE(chart->inView());
    setTop(80);
    EXPECT_FALSE(chart->gliding());

    list->setProperty("contentY", 550);
    ASSERT_TRUE(qmtest::waitUntil([&] { return chart->inView(); }, 20s));
    setTop(800);
    EXPECT_TRUE(chart->gliding());
}

// A bar's sheen sweeps once after a restart and then only while the pointer rests on the bar in the
// active window: at rest the bars ask for no frames. A sweep under way when the pointer leaves ends
// its crossing; new values sweep once more. Frames are told by hand on the charts' injected clock.
TEST_F(ChartView, SheensSweepOnceThenOnlyUnderThePointer)
{
    open("ValueBarItem { objectName: \"bar\"; y: 50; width: 300; height: 12; fraction: 0.5 }", {400, 200});
    auto* bar = item<ValueBarItem>("bar");
    ASSERT_TRUE(bar);
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, 20000));
    QTest::mouseMove(window, QPoint(200, 150)); // away from the bar
    ChartVisibility& charts = ChartVisibility::shared();
    restartSheens();
    ASSERT_TRUE(ChartVisibility::motion());
    GlintTiming timing = GlintTiming::forSeed(GlintTiming::seedForFraction(0.5));
    double restart = 100;
    const auto at = [&](double cycles) {
        now = restart + GlintTiming::startWait + timing.delay + timing.duration * cycles;
        Q_EMIT charts.frame();
    };
    struct Step {
        const char* what;
        double cycles;      // into the sweeps since the restart
        const char* pointer; // "over", "away" or "" (stays)
        bool sweeping, ticking;
    };
    const Step steps[] = {
        {"first sweep", 0.2, "", true, true},
        {"first sweep over", 0.5, "", false, false},
        {"second sweep, nobody looking", 1.2, "", false, false},
        {"the pointer comes", 1.25, "over", true, true},
        {"the pointer leaves mid-sweep", 1.3, "away", true, true},
        {"that sweep over", 1.5, "", false, false},
        {"third sweep, nobody looking", 2.2, "", false, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (QByteArray(step.pointer) == "over")
            QTest::mouseMove(window, bar->mapToScene(QPointF(150, 6)).toPoint());
        else if (QByteArray(step.pointer) == "away")
            QTest::mouseMove(window, QPoint(200, 150));
        at(step.cycles);
        EXPECT_EQ(bar->sweeping(), step.sweeping);
        EXPECT_EQ(charts.ticking(), step.ticking);
    }
    // New values: the sheen sweeps once more.
    restart = now;
    bar->setProperty("fraction", 0.8);
    timing = GlintTiming::forSeed(GlintTiming::seedForFraction(0.8));
    EXPECT_TRUE(charts.ticking());
    at(0.2);
    EXPECT_TRUE(bar->sweeping());
    at(1.2);
    EXPECT_FALSE(bar->sweeping());
    EXPECT_FALSE(charts.ticking());
}

// The charts' clock ticks as often as its most eager wanter asks: a slow breath alone takes a tick a
// second, a quick motion beside it twenty, and the slow pace again once the quick one is done.
TEST(ChartClock, TicksAsOftenAsTheMostEagerWanterAsks)
{
    ChartVisibility& charts = ChartVisibility::shared();
    const bool was = charts.onScreen();
    charts.setOnScreen(true);
    ASSERT_TRUE(ChartVisibility::motion());
    QObject slow, quick;
    charts.wantFrames(&slow, true, ChartVisibility::slowFrameMs);
    EXPECT_TRUE(charts.ticking());
    EXPECT_EQ(charts.tickMs(), ChartVisibility::slowFrameMs);
    charts.wantFrames(&quick, true);
    EXPECT_EQ(charts.tickMs(), ChartVisibility::frameMs);
    charts.wantFrames(&quick, false);
    EXPECT_EQ(charts.tickMs(), ChartVisibility::slowFrameMs);
    charts.wantFrames(&slow, false);
    EXPECT_FALSE(charts.ticking());
    charts.setOnScreen(was);
}

// An object may want frames and the beat at once: leaving one list keeps the watch of its end for
// the other, so its destruction still takes it off the clock.
TEST(ChartClock, AWanterOfBothIsForgottenWhenDestroyedAfterLeavingOne)
{
    ChartVisibility& charts = ChartVisibility::shared();
    const bool was = charts.onScreen();
    charts.setOnScreen(true);
    ASSERT_TRUE(ChartVisibility::motion());
    {
        QObject both;
        charts.wantFrames(&both, true);
        charts.wantBeat(&both, true);
        EXPECT_TRUE(charts.beating());
        charts.wantBeat(&both, false);
        EXPECT_FALSE(charts.beating());
        EXPECT_TRUE(charts.ticking());
    }
    EXPECT_FALSE(charts.ticking());
    charts.setOnScreen(was);
}

// The line chart describes itself through its drawn layout: a gap makes two series.
TEST_F(ChartView, LineChartDescribesItsRuns)
{
    open("LineChartItem { objectName: \"chart\"; width: 400; height: 200; accessibleTitle: \"Used\"\n"
         "points: [{id: 1, x: 0, y: 1}, {id: 2, x: 1, y: 3}, {id: 3, x: 2, y: 2, breaksBefore: true}, {id: 4, x: 3, y: 2}] }");
    auto* chart = item<LineChartItem>("chart");
    ASSERT_TRUE(chart);
    ASSERT_TRUE(qmtest::waitUntil([&] { return chart->pixelList().size() == 4; }, 20s));
    const ChartDescription d = chart->describe();
    ASSERT_EQ(d.series.size(), 2);
    EXPECT_EQ(d.series[0].name, QStringLiteral("Used"));
    EXPECT_EQ(d.series[0].points.size() + d.series[1].points.size(), 4);
    EXPECT_EQ(d.x.low, 0);
    EXPECT_EQ(d.x.high, 3);
    if (!QAccessible::isActive()) {
        EXPECT_TRUE(chart->chartDescription().isEmpty()); // built only for a listening screen reader
    }
}

} // namespace
