#include "ActivityCurvesItem.h"
#include "Charts/ChartVisibility.h"
#include "support/TestSupport.h"
#include "support/ViewHost.h"

#include <gtest/gtest.h>

#include <QQuickItem>
#include <QTest>

using namespace qm;
using namespace std::chrono_literals;

namespace {

QVariantList activityCurvesPoints(int days)
{
    QVariantList out;
    for (int i = 0; i < days; ++i)
        out.append(QVariantMap{{"day", 9000 + i}, {"made", i % 3}, {"changed", (i * 7) % 11}, {"bytes", 1000}});
    return out;
}

} // namespace

// The glow group is drawn once: breathing changes only its opacity, so frames repaint nothing; the
// pointer names the day under it and leaving clears it, and moving it over the columns never draws
// the resting glow of every column again.
TEST(ActivityCurves, BreathingRepaintsNothingAndThePointerNamesADay)
{
    double now = 0;
    ChartVisibility::shared().setClock([&] { return now; });
    qmtest::ViewHost host;
    auto* item = qobject_cast<ActivityCurvesItem*>(host.show("ActivityCurvesItem { busiest: 9010; busiestCount: 40 }", QSize(600, 240)));
    ASSERT_NE(item, nullptr);
    item->setPoints(activityCurvesPoints(30));
    ASSERT_TRUE(qmtest::waitUntil([&] { return item->paints() > 0 && item->glowPaints() > 0; }, 20s));
    const int paints = item->paints(), glowPaints = item->glowPaints();
    QList<double> opacities;
    for (int frame = 0; frame < 5; ++frame) {
        now += 1.3;
        Q_EMIT ChartVisibility::shared().frame();
        opacities.append(item->glowOpacity());
    }
    // Breathing moves the opacity only while motion is allowed; it never repaints either layer.
    for (double o : opacities) {
        EXPECT_GE(o, 0.84);
        EXPECT_LE(o, 1.0);
    }
    qmtest::spin(0ms);
    EXPECT_EQ(item->paints(), paints);
    EXPECT_EQ(item->glowPaints(), glowPaints);
    EXPECT_NEAR(ActivityCurvesItem::breathing(0), 0.954, 0.001);

    // Column 5 of 30 on a 600-wide chart: x = 42 + 18.6 * 5.5.
    QTest::mouseMove(&host.window, item->mapToScene(QPointF(42 + 18.6 * 5.5, 120)).toPoint());
    ASSERT_TRUE(qmtest::waitUntil([&] { return item->hoveredDay() == 9005; }, 20s));
    const int composed = item->glowPaints();
    QTest::mouseMove(&host.window, item->mapToScene(QPointF(42 + 18.6 * 12.5, 120)).toPoint());
    ASSERT_TRUE(qmtest::waitUntil([&] { return item->hoveredDay() == 9012; }, 20s));
    QTest::mouseMove(&host.window, item->mapToScene(QPointF(10, 120)).toPoint());   // the gutter
    ASSERT_TRUE(qmtest::waitUntil([&] { return item->hoveredDay() == -1 && item->glowPaints() > composed; }, 20s));
    EXPECT_EQ(item->glowDrawings(), 1);
    ChartVisibility::shared().setClock({});
}

// Hostile input draws without a crash: no points, all zeros, a busiest day that has no point.
TEST(ActivityCurves, EmptyAndZeroInputDraw)
{
    qmtest::ViewHost host;
    auto* item = qobject_cast<ActivityCurvesItem*>(host.show("ActivityCurvesItem { busiest: 5 }", QSize(300, 60)));
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(qmtest::waitUntil([&] { return item->paints() > 0; }, 20s));
    EXPECT_EQ(item->labels(), QStringList({"1", "", "", "0"}));
    item->setPoints({QVariantMap{{"day", 1}, {"made", 0}, {"changed", 0}}});
    const int before = item->paints();
    ASSERT_TRUE(qmtest::waitUntil([&] { return item->paints() > before; }, 20s));
}

// A pointer step over the chart redraws only the layers that mark the day (the focus column with its
// label and pill, and its glow strip); the still pictures and the resting glow stay as drawn, and the
// focus layer and the halo move to the new column.
TEST(ActivityCurves, APointerStepRedrawsOnlyTheFocusLayers)
{
    qmtest::ViewHost host;
    auto* item = qobject_cast<ActivityCurvesItem*>(host.show("ActivityCurvesItem { busiest: 9010; busiestCount: 40 }", QSize(600, 240)));
    ASSERT_NE(item, nullptr);
    item->setPoints(activityCurvesPoints(30));
    ASSERT_TRUE(qmtest::waitUntil([&] { return item->paints() > 0 && item->glowDrawings() > 0 && item->focusPaints() > 0; }, 20s));
    QQuickItem* focus = item->findChild<QQuickItem*>(QStringLiteral("activityFocus"));
    QQuickItem* halo = item->findChild<QQuickItem*>(QStringLiteral("activityHalo"));
    ASSERT_NE(focus, nullptr);
    ASSERT_NE(halo, nullptr);
    const auto centre = [](int column) { return 42 + 18.6 * (column + 0.5); };

    int focusPaints = item->focusPaints();
    QTest::mouseMove(&host.window, item->mapToScene(QPointF(centre(5), 120)).toPoint());
    ASSERT_TRUE(qmtest::waitUntil([&] { return item->hoveredDay() == 9005 && item->focusPaints() > focusPaints; }, 20s));
    const int stills = item->paints(), glow = item->glowDrawings();
    for (int column : {12, 20, 3}) {
        SCOPED_TRACE(column);
        focusPaints = item->focusPaints();
        QTest::mouseMove(&host.window, item->mapToScene(QPointF(centre(column), 120)).toPoint());
        ASSERT_TRUE(qmtest::waitUntil([&] { return item->hoveredDay() == 9000 + column && item->focusPaints() > focusPaints; }, 20s));
        EXPECT_LE(focus->x(), centre(column));
        EXPECT_GE(focus->x() + focus->width(), centre(column));
        EXPECT_NEAR(halo->x() + halo->width() / 2, centre(column), 0.5);
        EXPECT_EQ(item->paints(), stills);
        EXPECT_EQ(item->glowDrawings(), glow);
    }
}

// The pointed day's label never runs into a resting day label: pointing next to a labelled column
// takes that label away (its text would touch), and leaving the chart brings every label back.
TEST(ActivityCurves, ThePointedDaysLabelPushesAsideTheLabelsItCovers)
{
    qmtest::ViewHost host;
    auto* item = qobject_cast<ActivityCurvesItem*>(host.show("ActivityCurvesItem { busiest: 9010; busiestCount: 40 }", QSize(600, 240)));
    ASSERT_NE(item, nullptr);
    item->setPoints(activityCurvesPoints(30));
    ASSERT_TRUE(qmtest::waitUntil([&] { return item->paints() > 0; }, 20s));
    const QList<int> all{0, 4, 8, 12, 16, 20, 24, 28};   // a label every fourth of 30 columns
    EXPECT_EQ(item->restingLabels(), all);
    QTest::mouseMove(&host.window, item->mapToScene(QPointF(42 + 18.6 * 9.5, 120)).toPoint());   // column 9
    ASSERT_TRUE(qmtest::waitUntil([&] { return item->hoveredDay() == 9009; }, 20s));
    EXPECT_FALSE(item->restingLabels().contains(8));
    EXPECT_TRUE(item->restingLabels().contains(4));
    EXPECT_TRUE(item->restingLabels().contains(16));
    QTest::mouseMove(&host.window, item->mapToScene(QPointF(10, 120)).toPoint());   // the gutter
    ASSERT_TRUE(qmtest::waitUntil([&] { return item->hoveredDay() == -1; }, 20s));
    EXPECT_EQ(item->restingLabels(), all);
}

// The busiest day's pill ("Peak day · 40 files") stays whole inside the chart, which clips what
// passes its edges, wherever the day lies: the first column, the middle, the last (today's).
TEST(ActivityCurves, ThePeakPillStaysInsideTheChart)
{
    for (const int column : {0, 15, 29}) {
        SCOPED_TRACE(column);
        qmtest::ViewHost host;
        auto* item = qobject_cast<ActivityCurvesItem*>(host.show(
            "ActivityCurvesItem { reveal: 1; busiestCount: 40; busiest: " + QByteArray::number(9000 + column) + " }",
            QSize(600, 240)));
        ASSERT_NE(item, nullptr);
        item->setPoints(activityCurvesPoints(30));
        QQuickItem* focus = item->findChild<QQuickItem*>(QStringLiteral("activityFocus"));
        ASSERT_NE(focus, nullptr);
        ASSERT_TRUE(qmtest::waitUntil([&] { return item->focusPaints() > 0 && focus->isVisible() && focus->width() > 0; }, 20s));
        // The focus layer holds the column with a 2-point margin (past the edge at the last column)
        // and the pill; the pill alone would reach 30 points past the edge.
        EXPECT_GE(focus->x(), 0);
        EXPECT_LE(focus->x() + focus->width(), item->width() + 2);
    }
}
