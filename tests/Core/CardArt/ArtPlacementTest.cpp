// Where the drawings stand in their cards, without a window: the largest-files picture's zone and
// rectangle (the file stack's proportions when the picture is missing), the peak beam's frame over
// the curved horizon, and the disk card's timeline days with bulk arrivals taken out.

#include "Core/CardArt/ArtPlacement.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qm;

namespace {

void expectRect(const QRectF& got, const QRectF& want)
{
    EXPECT_NEAR(got.x(), want.x(), 1e-9);
    EXPECT_NEAR(got.y(), want.y(), 1e-9);
    EXPECT_NEAR(got.width(), want.width(), 1e-9);
    EXPECT_NEAR(got.height(), want.height(), 1e-9);
}

} // namespace

TEST(ArtPlacement, LargestFilesZoneByVariant)
{
    struct Case {
        TileVariant variant;
        QSizeF tile;
        QRectF zone;
    } cases[] = {
        {TileVariant::small, {400, 240}, {168, 16, 216, 212}},
        {TileVariant::medium, {500, 300}, {260, 16, 224, 100}},
        {TileVariant::large, {500, 500}, {210, 16, 274, 154}},
        {TileVariant::wide, {1000, 300}, {620, 16, 364, 180}},
        {TileVariant::tall, {400, 600}, {240, 16, 144, 96}},
        // A tile too small for its zone gives an empty one, never a negative size.
        {TileVariant::small, {20, 20}, {8.4, 16, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.variant).toStdString() + " " + std::to_string(c.tile.width()));
        expectRect(ArtPlacement::largestFilesZone(c.variant, c.tile), c.zone);
    }
}

TEST(ArtPlacement, LargestFilesPictureSitsAtTheZonesTopRight)
{
    const QRectF zone(168, 16, 216, 212);
    struct Case {
        const char* what;
        QSizeF picture;
        QRectF rect;
    } cases[] = {
        // Missing: the file stack's 391 x 381, capped by the zone's width, unshifted.
        {"missing", {}, {168, 16, 216, 216 * 381.0 / 391}},
        {"not decodable (0 x 0)", {0, 0}, {168, 16, 216, 216 * 381.0 / 391}},
        // 4:3 picture: the zone's width wins (212 / 0.75 > 216); nudged right 3.8 %, up 2.9 %.
        {"landscape", {800, 600}, {384 - 216 + 0.038 * 216, 16 - 0.029 * 162, 216, 162}},
        // Tall picture: the zone's height wins.
        {"portrait", {100, 200}, {384 - 106 + 0.038 * 106, 16 - 0.029 * 212, 106, 212}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectRect(ArtPlacement::largestFilesPicture(zone, c.picture), c.rect);
    }
    const QRectF none = ArtPlacement::largestFilesPicture(QRectF(10, 16, 0, 50), QSizeF(800, 600));
    EXPECT_TRUE(none.isEmpty());
    EXPECT_TRUE(std::isfinite(none.x()));
}

TEST(ArtPlacement, PeakBeamFrameFollowsTheHorizonsCurve)
{
    // Width 100: the horizon's circle has radius 110; 66 points from the middle it has dropped
    // 110 - 88 = 22 points.
    struct Case {
        const char* what;
        double position;
        double height;
    } cases[] = {
        {"middle", 0.5, 40},
        {"66 right", 1.16, 62},
        {"66 left", -0.16, 62},
        {"no position: middle", std::nan(""), 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(ArtPlacement::peakBeamFrameHeight(100, 50, c.position), c.height, 1e-9);
    }
    // Beyond the circle the drop stops at its radius.
    EXPECT_NEAR(ArtPlacement::peakBeamFrameHeight(100, 50, 3), 40 + 110, 1e-9);
    EXPECT_DOUBLE_EQ(ArtPlacement::peakBeamFrameHeight(-5, qInf(), 0.5), 0);
}

TEST(ArtPlacement, TimelineDaysTakeBulkArrivalsOut)
{
    using Day = ArtPlacement::TimelineDayFigure;
    EXPECT_EQ(ArtPlacement::timelineDays(nullptr, 1000), QList<Day>(30));

    RangeActivity month;
    month.days = {{971, 3, 30}, {995, 2, 500}, {1000, 6, 900}, {970, 9, 9}, {1001, 1, 1}};
    BulkEvent copy;
    copy.day = 1000;
    copy.bytes = 600;
    BulkEvent more = copy;
    more.bytes = 100;
    BulkEvent huge;
    huge.day = 995;
    huge.bytes = 5000;
    month.bulkEvents = {copy, huge, more};
    const QList<Day> days = ArtPlacement::timelineDays(&month, 1000);
    ASSERT_EQ(days.size(), 30);
    EXPECT_EQ(days[0], (Day{3, 30}));    // 29 days back: the oldest kept
    EXPECT_EQ(days[24], (Day{2, 0}));    // a bulk larger than the day's bytes leaves 0, not less
    EXPECT_EQ(days[29], (Day{6, 200}));  // today less both of its bulk arrivals
    qint64 files = 0;
    for (const Day& d : days)
        files += d.files;
    EXPECT_EQ(files, 11); // 30 days back and tomorrow are left out
}

TEST(ArtPlacement, LargestFilesCaptionStopsShortOfThePicture)
{
    struct Case {
        const char* what;
        TileVariant variant;
        QSizeF tile;
        double sentence;
        std::optional<double> reach;
    } cases[] = {
        // Stack rectangle at x 168: 168 - 16 - 10.
        {"small, picture missing", TileVariant::small, {400, 240}, 0, 142},
        {"small, sentence measured narrower", TileVariant::small, {400, 240}, 100, 100},
        {"small, sentence wider", TileVariant::small, {400, 240}, 300, 142},
        // Stack 154 x 391 / 381 wide at the zone's right edge 484: 484 - 158.04 - 20 - 10.
        {"large", TileVariant::large, {500, 500}, 0, 484 - 154 * 391.0 / 381 - 30},
        {"never below 80", TileVariant::small, {100, 100}, 0, 80},
        {"wide: unbounded", TileVariant::wide, {1000, 300}, 100, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto reach = ArtPlacement::largestFilesCaptionReach(c.variant, c.tile, QSizeF(), c.sentence);
        ASSERT_EQ(reach.has_value(), c.reach.has_value());
        if (reach) {
            EXPECT_NEAR(*reach, *c.reach, 1e-9);
        }
    }
}
