// The chart kit's drawn items in a window (offscreen platform), driven by real pointer and key
// events: the line chart's hover, pin, arrow keys, Escape and gap labels; the storage meter's readout
// and the donut's focus.

#include "ChartVisibility.h"
#include "DonutChartItem.h"
#include "LineChartItem.h"
#include "StorageMeterItem.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace qm;
using namespace std::chrono_literals;

namespace {

class ChartView : public ::testing::Test {
protected:
    void TearDown() override { window.reset(); }

    // A window holding `qml` (items inside a root Item that records an Escape reaching it).
    void open(const QByteArray& qml, QSize size = {400, 200})
    {
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Quillmoor\nWindow { color: \"black\"\n"
                          "Item { id: host; objectName: \"host\"; anchors.fill: parent; focus: true\n"
                          "property int escapes: 0\nKeys.onEscapePressed: escapes++\n" + qml + "\n}}",
                          QUrl());
        window.reset(qobject_cast<QQuickWindow*>(component.create()));
        ASSERT_TRUE(window) << component.errorString().toStdString();
        window->resize(size);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    template <class T>
    T* item(const char* name) { return window->findChild<T*>(QString::fromLatin1(name)); }

    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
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
    QTest::mouseMove(window.get(), QPoint(100, 100));
    ASSERT_TRUE(qmtest::waitUntil([&] { return chart->hovered().isValid(); }, 5s));
    EXPECT_EQ(chart->hovered().toLongLong(), 10);
    QTest::mouseMove(window.get(), QPoint(101, 100));
    ASSERT_TRUE(qmtest::waitUntil([&] { return chart->hovered().toLongLong() == 11; }, 5s));

    // A click pins the hovered point, a second click unpins it.
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(101, 100));
    EXPECT_EQ(chart->selection().toLongLong(), 11);
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(101, 100));
    EXPECT_FALSE(chart->selection().isValid());
    EXPECT_TRUE(chart->hasActiveFocus());

    // Escape with nothing pinned passes on to the host.
    auto* host = item<QQuickItem>("host");
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_EQ(host->property("escapes").toInt(), 1);

    // Left with nothing pinned pins the second-to-last; at the start it stays and is handled.
    QTest::keyClick(window.get(), Qt::Key_Left);
    EXPECT_EQ(chart->selection().toLongLong(), 11);
    QTest::keyClick(window.get(), Qt::Key_Left);
    QTest::keyClick(window.get(), Qt::Key_Left);
    EXPECT_EQ(chart->selection().toLongLong(), 10);
    // Escape now unpins and is taken by the chart.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_FALSE(chart->selection().isValid());
    EXPECT_EQ(host->property("escapes").toInt(), 1);
    QTest::keyClick(window.get(), Qt::Key_Right);
    EXPECT_EQ(chart->selection().toLongLong(), 12);

    // Leaving: the pinned point is active again.
    QTest::mouseMove(window.get(), QPoint(5, 100));
    ASSERT_TRUE(qmtest::waitUntil([&] { return chart->hovered().toLongLong() == 10; }, 5s));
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
        QTest::mouseMove(window.get(), QPoint(p.x, 56));
        ASSERT_TRUE(qmtest::waitUntil([&] { return meter->hovered() == p.want; }, 5s));
    }
    QTest::mouseMove(window.get(), QPoint(150, 56));
    ASSERT_TRUE(qmtest::waitUntil([&] { return !meter->readout().isEmpty(); }, 5s));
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
    QTest::mouseMove(window.get(), QPoint(125, 40)); // upper right: the first quarter
    ASSERT_TRUE(qmtest::waitUntil([&] { return donut->focusedSlice() == "a"; }, 5s));
    QTest::mouseMove(window.get(), QPoint(30, 100)); // nine o'clock
    ASSERT_TRUE(qmtest::waitUntil([&] { return donut->focusedSlice() == "b"; }, 5s));
    QTest::mouseMove(window.get(), QPoint(100, 100)); // the hole
    ASSERT_TRUE(qmtest::waitUntil([&] { return donut->focusedSlice().isEmpty(); }, 5s));
}

// Moving the pointer repaints the overlay only: the cached curve is drawn once.
TEST_F(ChartView, PointerSweepKeepsTheCachedCurve)
{
    open(threePoints);
    auto* chart = item<LineChartItem>("chart");
    ASSERT_TRUE(qmtest::waitUntil([&] { return chart->curveRenders() >= 1; }, 5s));
    const int before = chart->curveRenders();
    for (int x = 0; x <= 400; x += 40) {
        QTest::mouseMove(window.get(), QPoint(x, 100));
        QImage frame = window->grabWindow(); // forces a frame
        ASSERT_FALSE(frame.isNull());
    }
    EXPECT_EQ(chart->curveRenders(), before);
}

} // namespace
