/*
 * Checks the numeric helpers of the line charts: axis ticks, the monotone curve through the
 * points, thinning of long series, the search for the nearest reading and the projection into a
 * rectangle. The curve tests build on each other: tangents give the segments, and the segments are
 * then evaluated, clipped and cut around a point. Besides fixed tables there is one random test,
 * which holds the curve to the range of its two end readings.
 */
#include "Core/Charts/ChartMath.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <cmath>
#include <limits>

using namespace qm;
using namespace qm::ChartMath;

namespace {

TEST(ChartMath, NiceTicks)
{
    const double nan = std::nan("");
    struct Case {
        const char* name;
        double low, high;
        int count;
        QList<double> want;
    };
    // The ticks are round steps that enclose both bounds: -3 to 17 takes step 5 and runs from -5
    // to 20. A flat range is widened first, zero by 1 and a million by 500, so the step is not
    // zero. A bound that is not finite or a count of one gives no ticks.
    const Case cases[] = {
        {"quarters", 0, 100, 5, {0, 25, 50, 75, 100}},
        {"bounds swapped", 100, 0, 5, {0, 25, 50, 75, 100}},
        {"step two", 0, 7, 5, {0, 2, 4, 6, 8}},
        {"encloses both bounds", -3, 17, 5, {-5, 0, 5, 10, 15, 20}},
        {"flat zero widens by one", 0, 0, 5, {-1, -0.5, 0, 0.5, 1}},
        {"flat million widens by 500", 1e6, 1e6, 3, {999'500, 1e6, 1'000'500}},
        {"byte scale", 1.2e11, 1.8e11, 3, {1e11, 1.5e11, 2e11}},
        {"NaN bound", nan, 1, 3, {}},
        {"infinite bound", 0, std::numeric_limits<double>::infinity(), 3, {}},
        {"count one", 0, 10, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(niceTicks(c.low, c.high, c.count), c.want);
    }
    const QList<double> many = niceTicks(0, 1, 200);
    // A step of 0.01 over 0 to 1 would make 101 ticks; the list is cut off at 64 while the step
    // stays 0.01.
    ASSERT_EQ(many.size(), 64);
    EXPECT_DOUBLE_EQ(many[1], 0.01);
}

TEST(ChartMath, MonotoneTangentsAndSegments)
{
    // Collinear points: the common slope everywhere, so the curve is the straight line.
    EXPECT_EQ(monotoneTangents({{0, 0}, {1, 2}, {2, 4}}), (QList<double>{2, 2, 2}));
    // A peak is flat.
    EXPECT_EQ(monotoneTangents({{0, 0}, {1, 1}, {2, 0}}).at(1), 0.0);
    // A single point has no neighbour to take a slope from and gets 0.
    EXPECT_EQ(monotoneTangents({{3, 3}}), QList<double>{0.0});
    EXPECT_TRUE(monotoneTangents({}).isEmpty());
    // Repeated x: a secant of 0 and a flat join, no division by zero.
    for (double m : monotoneTangents({{0, 0}, {1, 5}, {1, 7}, {2, 9}}))
        EXPECT_TRUE(std::isfinite(m));
    // Steep data is limited to the circle of radius 3.
    const QList<double> steep = monotoneTangents({{0, 0}, {1, 0.1}, {2, 10}, {3, 10.1}});
    // The slope of the steep middle segment, (10 - 0.1) / 1. Tangents whose ratios to it stay
    // within radius 3 keep a cubic segment monotone.
    const double d1 = 9.9;
    EXPECT_LE(std::hypot(steep[1] / d1, steep[2] / d1), 3.0 + 1e-9);
    const QList<Segment> segs = monotoneSegments({{0, 0}, {3, 3}});
    ASSERT_EQ(segs.size(), 1);
    // The control points lie a third of the x distance from each end, so a straight line gives
    // evenly spaced points.
    EXPECT_EQ(segs[0].control1, QPointF(1, 1));
    EXPECT_EQ(segs[0].control2, QPointF(2, 2));
}

// Random monotone runs: between two readings the curve never leaves their range.
TEST(ChartMath, CurveNeverOvershoots)
{
    // The fixed seed makes a failure repeatable.
    QRandomGenerator rng(41);
    for (int trial = 0; trial < 200; ++trial) {
        QList<QPointF> pts;
        double x = 0, y = rng.bounded(100.0);
        for (int i = 0; i < 12; ++i) {
            pts.append({x, y});
            // Steps of at least 0.1 keep x strictly rising.
            x += 0.1 + rng.bounded(5.0);
            // The direction is random, and about one step in four is flat, which brings plateaus
            // as well as peaks into the runs.
            y += (rng.bounded(2) ? 1 : -1) * rng.bounded(1000.0) * (rng.bounded(4) == 0 ? 0 : 1);
        }
        const QList<Segment> segs = monotoneSegments(pts);
        for (qsizetype k = 0; k < segs.size(); ++k) {
            const double lo = std::min(pts[k].y(), pts[k + 1].y());
            const double hi = std::max(pts[k].y(), pts[k + 1].y());
            for (int s = 0; s <= 20; ++s) {
                const double y = segs[k].at(s / 20.0).y();
                // The small margin covers rounding only; readings here run into the thousands.
                ASSERT_GE(y, lo - 1e-6) << "trial " << trial << " segment " << k;
                ASSERT_LE(y, hi + 1e-6) << "trial " << trial << " segment " << k;
            }
        }
    }
}

TEST(ChartMath, CurveValueAndClippedPieces)
{
    const QList<QPointF> pts{{0, 0}, {10, 10}, {20, 40}};
    const QList<Segment> segs = monotoneSegments(pts);
    EXPECT_EQ(yOnCurve(segs, -5), 0.0);   // ends, not extrapolation
    EXPECT_EQ(yOnCurve(segs, 25), 40.0);
    // At a reading's own x the curve passes through the reading.
    EXPECT_NEAR(*yOnCurve(segs, 10), 10.0, 1e-6);
    EXPECT_FALSE(yOnCurve({}, 1));
    EXPECT_FALSE(yOnCurve(segs, std::nan("")));
    // The piece clipped to 5 ... 15 starts and ends on the curve.
    const QPainterPath piece = monotonePath(pts, 5, 15, std::nullopt);
    EXPECT_NEAR(piece.pointAtPercent(0).x(), 5, 1e-9);
    EXPECT_NEAR(piece.pointAtPercent(0).y(), *yOnCurve(segs, 5), 1e-6);
    EXPECT_NEAR(piece.currentPosition().x(), 15, 1e-9);
    // The range 30 to 40 lies wholly beyond the last point at 20, so there is nothing to clip.
    EXPECT_TRUE(monotonePath(pts, 30, 40, 0.0).isEmpty());
    // Around the last point: only the segment that ends there.
    EXPECT_EQ(monotonePathAround(segs, pts, 2).elementCount(), 4);
    // A path counts one element for the move and three for each cubic: one segment gives 4, the
    // two around an inner point give 7.
    EXPECT_EQ(monotonePathAround(segs, pts, 1).elementCount(), 7);
    EXPECT_TRUE(monotonePathAround(segs, pts, 3).isEmpty());
}

TEST(ChartMath, DownsampleKeepsEndsAndTargetCount)
{
    QList<QPointF> pts;
    for (int i = 0; i < 1000; ++i)
        pts.append({double(i), std::sin(i / 30.0) * 100});
    for (int target : {3, 10, 48, 150, 999}) {
        SCOPED_TRACE(target);
        const QList<QPointF> out = downsample(pts, target);
        ASSERT_EQ(out.size(), target);
        EXPECT_EQ(out.first(), pts.first());
        EXPECT_EQ(out.last(), pts.last());
    }
    // A target below 3 leaves no room between the two ends, and a target that is not below the
    // size needs no thinning; both return the points unchanged.
    EXPECT_EQ(downsample(pts, 2), pts);
    EXPECT_EQ(downsample(pts, 1000), pts);
    // A spike survives the reduction.
    pts[500].setY(10'000);
    // The other values stay within 100, so a point at 10,000 must be kept even when only 20
    // remain.
    EXPECT_TRUE(downsample(pts, 20).contains(pts[500]));
}

TEST(ChartMath, NearestIndexTiesGoEarlier)
{
    const QList<double> xs{0, 10, 20};
    // 5 is equally far from 0 and 10 and goes to the earlier index; the smallest step past the
    // middle goes to the later one.
    EXPECT_EQ(nearestIndex(xs, 5), 0);
    EXPECT_EQ(nearestIndex(xs, 5.01), 1);
    EXPECT_EQ(nearestIndex(xs, -100), 0);
    EXPECT_EQ(nearestIndex(xs, 100), 2);
    EXPECT_EQ(nearestIndex({7}, 100), 0);
    // An empty list has no nearest index, so the result is empty rather than 0.
    EXPECT_FALSE(nearestIndex({}, 1));
}

TEST(ChartMath, ViewportProjection)
{
    const QRectF rect(10, 20, 100, 50);
    // Half of the x range lands at 10 + 50 = 60. The y axis is flipped: the highest value, 5,
    // lands on the top edge at 20, and the lowest on the bottom edge at 70.
    EXPECT_EQ((LineViewport{0, 10, 0, 5}.project({5, 5}, rect)), QPointF(60, 20));
    // A zero x span puts every point in the middle.
    EXPECT_EQ((LineViewport{3, 3, 0, 1}.project({99, 0}, rect)), QPointF(60, 70));
}

} // namespace
