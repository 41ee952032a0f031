/*
 * Turns chart readings into line layouts and checks the outcome: points sorted by x with
 * non-finite ones dropped, a vertical domain with optional ticks, runs split at breaks, and the
 * projection to pixels. A layout holds all its points and also the subset inside an optional
 * window, and the scale follows that subset. Layouts are shared through a static cache, so the
 * tests that look at sharing or count entries clear it first. One test fills that cache from a
 * second thread while the main thread reads it.
 */
#include "Core/Charts/LineLayout.h"
#include "Core/Time/DayIndex.h"

#include <gtest/gtest.h>

#include <QDate>

#include <atomic>
#include <cmath>
#include <thread>

using namespace qm;
using Variant = ChartStyle::Variant;

namespace {

// Ids count up from 0 and x from x0, so a point's id equals its position here and neighbouring
// readings lie exactly 1 apart.
QList<LineChartPoint> series(std::initializer_list<double> ys, double x0 = 0)
{
    QList<LineChartPoint> out;
    qint64 id = 0;
    for (double y : ys) {
        out.append({id, x0 + double(id), y, false});
        ++id;
    }
    return out;
}

TEST(LineLayout, Table)
{
    struct Case {
        const char* name;
        QList<LineChartPoint> points;
        std::optional<XWindow> window;
        std::optional<int> ticks;
        double low, high;
        QList<double> wantTicks;
        LineViewport viewport;
    };
    // A flat series still needs a domain with height: a lone 100 gets 1 on either side, while 1e12
    // gets 5e8, because 1 would vanish at that size. With three ticks the domain widens to round
    // numbers, so 1.2e11 to 1.8e11 becomes 1e11 to 2e11 with a middle tick at 1.5e11. No points at
    // all give 0 to 1, and a single x is padded by 0.5 each way.
    const Case cases[] = {
        {"empty", {}, std::nullopt, std::nullopt, 0, 1, {}, {-0.5, 0.5, 0, 1}},
        {"one point", {{1, 5, 100, false}}, std::nullopt, std::nullopt, 99, 101, {}, {4.5, 5.5, 99, 101}},
        {"spread", series({0, 10}), std::nullopt, std::nullopt, 0, 10, {}, {0, 1, 0, 10}},
        {"flat 1e12", series({1e12, 1e12}), std::nullopt, std::nullopt, 1e12 - 5e8, 1e12 + 5e8, {}, {0, 1, 1e12 - 5e8, 1e12 + 5e8}},
        {"byte scale", series({1.2e11, 1.8e11}), std::nullopt, 3, 1e11, 2e11, {1e11, 1.5e11, 2e11}, {0, 1, 1e11, 2e11}},
        {"byte scale, no points", {}, std::nullopt, 3, 0, 1, {0, 0.5, 1}, {-0.5, 0.5, 0, 1}},
        {"byte scale, one value", series({100}), std::nullopt, 3, 99, 101, {99, 100, 101}, {-0.5, 0.5, 99, 101}},
        {"one tick", series({5, 5.5}), std::nullopt, 1, 5, 6, {}, {0, 1, 5, 6}},
        {"window without points", series({1, 2, 3}), XWindow{10, 20}, std::nullopt, 0, 1, {}, {-0.5, 0.5, 0, 1}},
        // The vertical scale follows the readings inside the window: the spikes outside leave it be.
        {"window scales to its points", series({100, 1, 2, 3, 500}), XWindow{1, 3}, std::nullopt, 1, 3, {}, {1, 3, 1, 3}},
        {"window, byte scale", series({1.2e11, 1.8e11, 1.5e11, 9e11}), XWindow{0, 2}, 3, 1e11, 2e11,
         {1e11, 1.5e11, 2e11}, {0, 2, 1e11, 2e11}},
        {"non-finite dropped", series({1, std::nan(""), 3, INFINITY}), std::nullopt, std::nullopt, 1, 3, {}, {0, 2, 1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LineLayout l(c.points, c.window, c.ticks, Variant::major);
        EXPECT_EQ(l.domainLow, c.low);
        EXPECT_EQ(l.domainHigh, c.high);
        EXPECT_EQ(l.ticks, c.wantTicks);
        EXPECT_EQ(l.viewport, c.viewport);
        // The gutter depends on whether a tick count was asked for, not on whether ticks came out:
        // the "one tick" row has an empty tick list and still reserves 56.
        EXPECT_EQ(l.gutter, c.ticks ? 56 : 0);
        EXPECT_EQ(l.data->points.size(), l.all.size());
        EXPECT_EQ(l.runs.isEmpty(), l.all.isEmpty());
    }
    // The window lies beyond every reading. The full set and its single run survive, while
    // everything derived from the window is empty.
    const LineLayout outside(series({1, 2, 3}), XWindow{10, 20}, std::nullopt, Variant::standard);
    EXPECT_EQ(outside.all.size(), 3);
    EXPECT_TRUE(outside.sorted.isEmpty());
    EXPECT_TRUE(outside.windowRuns.isEmpty());
    EXPECT_EQ(outside.runs.size(), 1);
}

TEST(LineLayout, StableSortAndRuns)
{
    // Sorting by x moves id 2 to the front. Ids 1 and 3 share x = 2 and must keep their input
    // order, or equal positions could swap between layouts.
    const LineLayout l({{1, 2, 0, false}, {2, 1, 0, true}, {3, 2, 0, false}}, std::nullopt, std::nullopt, Variant::sparkline);
    EXPECT_EQ(l.all[0].id, 2);
    EXPECT_EQ(l.all[1].id, 1);
    EXPECT_EQ(l.all[2].id, 3);
    EXPECT_EQ(l.insetTop, 2);
    // The first point's break is ignored.
    EXPECT_EQ(l.runs, (QList<IndexRange>{{0, 3}}));

    QList<LineChartPoint> gaps = series({1, 2, 3, 4, 5, 6});
    gaps[2].breaksBefore = true;
    gaps[5].breaksBefore = true;
    const LineLayout g(gaps, XWindow{1, 5}, std::nullopt, Variant::major);
    // Ranges are half open, first index to one past the last. Breaks before indexes 2 and 5 cut
    // six points into 0-1, 2-4 and 5.
    EXPECT_EQ(g.runs, (QList<IndexRange>{{0, 2}, {2, 5}, {5, 6}}));
    EXPECT_EQ(g.runStarts, (QSet<int>{2, 5}));
    // Window ranges count from the first point inside the window. It starts at x = 1, so each
    // break moves down by one: 2 becomes 1 and 5 becomes 4.
    EXPECT_EQ(g.windowRuns, (QList<IndexRange>{{0, 1}, {1, 4}, {4, 5}}));
    EXPECT_EQ(g.viewport.xLow, 1);
    EXPECT_EQ(g.viewport.xHigh, 5);
}

TEST(LineLayout, CacheSharesDataAndEmptiesOnThe66thKey)
{
    // The cache is static and outlives each test, so entries left by earlier ones would upset the
    // exact counts below.
    LineLayout::clearCache();
    const auto pts = series({1, 2, 3});
    const LineLayout a = LineLayout::cached(pts, std::nullopt, 3, Variant::major);
    const LineLayout b = LineLayout::cached(pts, std::nullopt, 3, Variant::major);
    // Equal pointers prove that the second lookup was a hit; equal contents could also come from a
    // second computation.
    EXPECT_EQ(a.data.get(), b.data.get());
    // The entry above plus these 64 make 65. The next new key empties the cache and is then stored
    // alone, which leaves 1.
    for (int i = 1; i < 65; ++i)
        LineLayout::cached(series({double(i)}), std::nullopt, std::nullopt, Variant::major);
    EXPECT_EQ(LineLayout::cacheSize(), 65);
    LineLayout::cached(series({-1}), std::nullopt, std::nullopt, Variant::major);
    EXPECT_EQ(LineLayout::cacheSize(), 1);
}

TEST(LineLayout, PixelsProjectIntoTheRect)
{
    const LineLayout l(series({0, 10}), std::nullopt, std::nullopt, Variant::major);
    // Pixel y grows downwards, so the lowest value 0 lands on the bottom edge at 50 and the
    // highest value 10 on the top edge at 0.
    EXPECT_EQ(l.pixels(QRectF(0, 0, 100, 50)), (QList<QPointF>{{0, 50}, {100, 0}}));
}

TEST(LineLayout, MonthStarts)
{
    const double jan30 = double(DayIndex::index(QDateTime(QDate(2026, 1, 30), QTime(12, 0))));
    // Index 5 returns to January after February and is still not reported, because January was
    // already seen at index 0. A plain comparison with the previous day would mark it.
    const QList<double> days{jan30, jan30 + 1, jan30 + 2, jan30 + 3, std::nan(""), jan30 + 0.7, jan30 - 31 + 0.5};
    // Jan 30 and Feb 1; the NaN is skipped; Dec 30 of the year before is a new month.
    EXPECT_EQ(DayDots::monthStarts(days), (QSet<int>{0, 2, 6}));
    EXPECT_TRUE(DayDots::monthStarts({}).isEmpty());
}

// Prewarm on a worker beside lookups on this thread (run under TSan).
TEST(LineLayout, PrewarmBesideLookups)
{
    LineLayout::clearCache();
    QList<LineChartPoint> pts;
    for (int i = 0; i < 3650; ++i)
        pts.append({i, double(i), 1e9 + i * 1e6, i % 400 == 0});
    const QList<std::optional<XWindow>> windows{std::nullopt, XWindow{3620, 3650}, XWindow{3285, 3650}};
    // The flag tells the loop below when the worker is finished. The loop also insists on 50
    // lookups, so it does real work even if the worker ends early.
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int round = 0; round < 20; ++round)
            LineLayout::prewarm(pts, windows);
        done = true;
    });
    int lookups = 0;
    while (!done.load() || lookups < 50) {
        const LineLayout l = LineLayout::cached(pts, windows[lookups % 3], 3, Variant::major);
        ASSERT_FALSE(l.sorted.isEmpty());
        ++lookups;
    }
    worker.join();
    // The worker has been joined, so nothing can empty the cache between these two lookups and
    // they must share their data.
    const LineLayout a = LineLayout::cached(pts, windows[1], std::nullopt, Variant::standard);
    const LineLayout b = LineLayout::cached(pts, windows[1], std::nullopt, Variant::standard);
    EXPECT_EQ(a.data.get(), b.data.get());
    EXPECT_EQ(a.sorted.size(), 30); // days 3620 ... 3649
}

} // namespace

// The first and last readings' dots (10 pt of glow around each) stay inside the chart when it keeps
// room at its ends, and so do the lowest and highest (the plain scale puts them on the plot's edges);
// a hostile room reads as none.
TEST(LineLayout, EdgeRoomKeepsTheEndDotsInside)
{
    const QSizeF size(400, 200);
    for (const Variant variant : {Variant::major, Variant::standard}) {
        SCOPED_TRACE(int(variant));
        // Only the major variant asks for ticks here, so the left edge is tested once beside a 56
        // wide gutter and once with no gutter.
        const LineLayout l(series({0, 10, 5}), std::nullopt, variant == Variant::major ? std::optional<int>(3) : std::nullopt, variant);
        const QRectF plot = l.plotRect(size, 10);
        const QList<QPointF> px = l.pixels(plot);
        ASSERT_EQ(px.size(), 3);
        // The whole glow has to clear the gutter, not just the dot's centre, or it would run into
        // the space kept for the tick labels.
        EXPECT_GE(px.first().x() - 10, l.gutter);
        EXPECT_LE(px.last().x() + 10, size.width());
        for (const QPointF& p : px) {
            EXPECT_GE(p.y() - 10, 0);
            EXPECT_LE(p.y() + 10, size.height());
        }
        EXPECT_EQ(l.plotRect(size, std::nan("")), l.plotRect(size));
        EXPECT_EQ(l.plotRect(size, -5), l.plotRect(size));
    }
}
