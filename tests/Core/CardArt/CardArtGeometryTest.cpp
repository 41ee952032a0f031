// The card drawings' geometry without a window: the health plates' arts, the fresh share and age
// beams, a beam's label pill, the star field's layout, the picture tree's routes and the cords, the
// disc's share arc, the orb chain's pitch, the corner grid and the day timeline.

#include "Core/CardArt/ArtMeasures.h"
#include "Core/CardArt/ArtRoutes.h"
#include "Core/CardArt/HealthArt.h"
#include "Core/CardArt/StarFieldLayout.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qm;

namespace {

// Sets only the reading and the stat and leaves the plate's other fields at their defaults. A stat
// of std::nullopt and a stat with a count of 0 are different inputs, and the strength table below
// has a row for each.
HealthPlate cardArtPlate(HealthReading reading, std::optional<CategoryStat> stat)
{
    HealthPlate p;
    p.reading = reading;
    p.stat = stat;
    return p;
}

// Compares two point lists in order. The size check must come first because want is indexed with
// got's positions. A failed ASSERT leaves this helper only, so the calling test goes on with its
// next expectation; ASSERT also requires the helper to return void.
void expectPoints(const QList<QPointF>& got, const QList<QPointF>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (int i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(got[i].x(), want[i].x(), 1e-9);
        EXPECT_NEAR(got[i].y(), want[i].y(), 1e-9);
    }
}

} // namespace

// Strength has two sources. Zero-byte files and empty folders are measured by count: 60 / 200 =
// 0.3 and 150 / 500 = 0.3. Plates measured by bytes are compared with the largest such plate in
// the list, so a lone one gets 1, and 100 against 10,000 is lifted from 0.01 to 0.15. A missing
// stat or a count of 0 gives 0.35, even when bytes are present.
TEST(HealthArt, StrengthsAndFiguresFollowTheReadings)
{
    using R = HealthReading;
    using M = HealthPlateArt::Mini;
    const qint64 indexed = 4000;
    struct Case {
        const char* what;
        QList<HealthPlate> plates;
        int index;
        M mini;
        // The figure depends on the mini. Huge files give twice their share of the indexed bytes:
        // 2 * 1000 / 4000 = 0.5. Old files give 250 / 1000 of the user's bytes. The cone's 0.505
        // fits 0.5 + 0.5 * 100 / 10,000, a ratio to the largest plate.
        double payload;
        double strength;
    } cases[] = {
        {"60 zero-byte files", {cardArtPlate(R::zeroByte, CategoryStat{60, 0})}, 0, M::ring, 0, 0.3},
        {"100 zero-byte files", {cardArtPlate(R::zeroByte, CategoryStat{100, 0})}, 0, M::ring, 0, 0.5},
        {"200 zero-byte files", {cardArtPlate(R::zeroByte, CategoryStat{200, 0})}, 0, M::ring, 0, 1},
        {"150 empty folders", {cardArtPlate(R::emptyFolders, CategoryStat{150, 0})}, 0, M::folder, 0, 0.3},
        {"250 empty folders", {cardArtPlate(R::emptyFolders, CategoryStat{250, 0})}, 0, M::folder, 0, 0.5},
        {"500 empty folders", {cardArtPlate(R::emptyFolders, CategoryStat{500, 0})}, 0, M::folder, 0, 1},
        {"huge files a quarter of indexed", {cardArtPlate(R::hugeFiles, CategoryStat{2, indexed / 4})}, 0, M::disc, 0.5, 1},
        {"huge files half of indexed", {cardArtPlate(R::hugeFiles, CategoryStat{2, indexed / 2})}, 0, M::disc, 1, 1},
        {"no stat", {cardArtPlate(R::hugeFiles, std::nullopt)}, 0, M::disc, 0, 0.35},
        {"a count of 0", {cardArtPlate(R::installers, CategoryStat{0, 500})}, 0, M::cube, 36, 0.35},
        {"the divisor ignores zero-byte and empty folders",
         {cardArtPlate(R::zeroByte, CategoryStat{5, 1'000'000}), cardArtPlate(R::emptyFolders, CategoryStat{5, 900'000}),
          cardArtPlate(R::oldDownloads, CategoryStat{3, 100})},
         2, M::comet, 0, 1},
        {"a hundredth of the largest still lit", {cardArtPlate(R::installers, CategoryStat{1, 10'000}),
                                                  cardArtPlate(R::screenRecordings, CategoryStat{1, 100})},
         1, M::cone, 0.505, 0.15},
        {"old files share the user's bytes", {cardArtPlate(R::untouched2y, CategoryStat{4, 250})}, 0, M::dimMoon, 0.25, 1},
        {"trash against a zero reclaimable total", {cardArtPlate(R::trash, CategoryStat{1, 50})}, 0, M::trash, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The three totals after the plates are the user's bytes, the indexed bytes and the
        // reclaimable bytes. The last is 0 here, so the trash row shows that a zero divisor gives
        // a payload of 0 and not infinity.
        const auto arts = HealthArt::arts(c.plates, 1000, indexed, 0);
        // Arts come back one for each plate and in the same order, which is what lets index
        // address both lists. The check has to stop the test before arts is indexed.
        ASSERT_EQ(arts.size(), c.plates.size());
        EXPECT_EQ(arts[c.index].mini, c.mini);
        EXPECT_NEAR(arts[c.index].payload, c.payload, 1e-9);
        EXPECT_NEAR(arts[c.index].strength, c.strength, 1e-9);
    }
    EXPECT_TRUE(HealthArt::arts({}, 0, 0, 0).isEmpty());
    // With a reclaimable total of 200 the same trash plate fills to 50 / 200 = 0.25.
    EXPECT_NEAR(HealthArt::arts({cardArtPlate(R::trash, CategoryStat{1, 50})}, 1, 1, 200)[0].payload, 0.25, 1e-9);
}

TEST(HealthArt, EveryMiniHasAGlyphAndEveryGlyphButProjectAPicture)
{
    QSet<QString> names;
    // The loop relies on trash being the last enumerator and on the values running without gaps
    // from 0. A mini added after trash would not be visited.
    for (int m = 0; m <= int(HealthPlateArt::Mini::trash); ++m) {
        const GlassGlyph g = HealthArt::glyph(HealthPlateArt::Mini(m));
        EXPECT_NE(g, GlassGlyph::project);
        names.insert(HealthArt::pictureName(g));
        // Name and glyph must convert both ways without loss, so two glyphs can't share a name.
        EXPECT_EQ(HealthArt::glyphNamed(HealthArt::glyphName(g)), g);
    }
    // The set drops repeats, so 8 counts distinct pictures and not minis. Giving a mini a picture
    // that no other mini uses changes this number.
    EXPECT_EQ(names.size(), 8);
    EXPECT_TRUE(HealthArt::pictureName(GlassGlyph::project).isEmpty());
    EXPECT_FALSE(HealthArt::glyphNamed(QStringLiteral("teapot")));
}

// The fresh share is the bytes of today and earlier this week over the total, held to at most 1; a
// total of 0 or less gives 0 before any division. Buckets are summed as they come, so a repeated
// one is added again: (10 + 10) / 100 = 0.2.
TEST(AgeLight, FreshShareAndBeams)
{
    using B = AgeBucket;
    struct Case {
        const char* what;
        QList<QPair<AgeBucket, qint64>> buckets;
        qint64 total;
        double share;
    } cases[] = {
        {"total 0", {{B::today, 50}}, 0, 0},
        {"negative total", {{B::today, 50}}, -5, 0},
        {"only old buckets", {{B::older, 50}, {B::oneToTwoYears, 20}}, 100, 0},
        {"today and this week", {{B::today, 30}, {B::earlierThisWeek, 20}, {B::older, 50}}, 100, 0.5},
        {"a sum above the total", {{B::today, 80}, {B::earlierThisWeek, 80}}, 100, 1},
        {"repeated buckets count each time", {{B::today, 10}, {B::today, 10}}, 100, 0.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_DOUBLE_EQ(ArtMeasures::freshShare(c.buckets, c.total), c.share);
    }

    // Values of 0 or less get no beam but keep their slot, so the others don't move. The places
    // fit 0.42 + 0.54 * (i + 0.5) / n: index 1 of 4 gives 0.6225 and index 3 gives 0.8925. The
    // heights fit 0.12 + 0.34 * sqrt(value / largest): 2 of 8 has root 0.5 and gives 0.29. Its
    // strength fits 0.35 + 0.65 * 0.5 = 0.675.
    const auto beams = ArtMeasures::ageBeams({0, 8, 0, 2});
    ASSERT_EQ(beams.size(), 2);
    EXPECT_NEAR(beams[0].x, 0.6225, 1e-12);
    EXPECT_NEAR(beams[0].height, 0.46, 1e-12);
    EXPECT_NEAR(beams[1].x, 0.8925, 1e-12);
    EXPECT_NEAR(beams[1].height, 0.29, 1e-12);
    EXPECT_NEAR(beams[1].strength, 0.675, 1e-12);
    const auto single = ArtMeasures::ageBeams({5});
    ASSERT_EQ(single.size(), 1);
    EXPECT_NEAR(single[0].x, 0.69, 1e-12);
    EXPECT_TRUE(ArtMeasures::ageBeams({0, 0, -3}).isEmpty());
    EXPECT_TRUE(ArtMeasures::ageBeams({}).isEmpty());
}

// The pill is the text grown by 8 on the left and right and by 4 above and below, so 40 x 13
// becomes 56 x 21. Its bottom stands 22 above the beam's top: 100 - 22 - 21 = 57. The right margin
// is applied after the left one, so a width of 50 gives 50 - 4 - 56 = -10, although the left
// margin alone would ask for 4.
TEST(Beam, LabelPillKeepsItsMargins)
{
    const QSizeF text(40, 13);
    struct Case {
        const char* what;
        double width, centre, top;
        QRectF pill;
    } cases[] = {
        {"centred on the beam", 300, 150, 100, {122, 57, 56, 21}},
        {"pushed left near the right edge", 300, 295, 100, {240, 57, 56, 21}},
        {"kept 4 points from the left", 300, 5, 100, {4, 57, 56, 21}},
        {"too narrow: the right margin wins", 50, 25, 100, {-10, 57, 56, 21}},
        {"a shaft reaching the top keeps the pill at y 2", 300, 150, 0, {122, 2, 56, 21}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ArtMeasures::beamLabelPill(c.width, c.centre, c.top, text), c.pill);
    }
}

TEST(StarField, WorkedExamplesAndOrder)
{
    // The id also serves as the second text field. An age of std::nullopt makes an undated entry.
    const auto entry = [](const char* id, double bytes, std::optional<double> age) {
        return StarEntry{QString::fromLatin1(id), QString::fromLatin1(id), {}, {}, age, bytes};
    };
    {
        SCOPED_TRACE("W300 H120 without labels");
        // The numbers build on each other: rise is ground less 6, the minimum height is 0.36 * 102
        // = 36.72, and the reference is the widest card plus 16, 1.16 * 102 + 16 = 134.32. Of the
        // width, 300 - 12 = 288 is usable and holds two references, so each slot is 144. Cards are
        // chosen by size, so c is dropped although it is the newest entry.
        const auto L = StarFieldLayout::of({entry("a", 400, 10), entry("b", 100, 2), entry("c", 50, 1)}, 300, 120, false);
        EXPECT_DOUBLE_EQ(L.ground, 108);
        EXPECT_DOUBLE_EQ(L.rise, 102);
        EXPECT_NEAR(L.minHeight, 36.72, 1e-9);
        EXPECT_NEAR(L.reference, 134.32, 1e-9);
        EXPECT_NEAR(L.slot, 144, 1e-9);
        EXPECT_NEAR(L.left, 6, 1e-9);
        ASSERT_EQ(L.cards.size(), 2);
        EXPECT_EQ(L.cards[0].entry, 0); // older on the left
        EXPECT_EQ(L.cards[1].entry, 1);
        EXPECT_NEAR(L.cards[0].rect.center().x(), 78, 1e-9);
        EXPECT_NEAR(L.cards[1].rect.center().x(), 222, 1e-9);
        EXPECT_NEAR(L.cards[0].rect.height(), 102, 1e-9);
        EXPECT_NEAR(L.cards[0].rect.width(), 118.32, 1e-9);
        // The second card has a quarter of the largest one's bytes but far more than a quarter of
        // its height, because heights grow by a flattened curve that starts at the minimum height.
        EXPECT_NEAR(L.cards[1].rect.height(), 67.17, 0.01);
        EXPECT_NEAR(L.cards[1].rect.bottom(), 108, 1e-9);
        EXPECT_EQ(L.largest, 0);
        EXPECT_EQ(L.newest, 1);
        EXPECT_DOUBLE_EQ(L.cards[1].brightness, 1);
        EXPECT_NEAR(L.cards[0].brightness, 0.36, 1e-12);
        EXPECT_GE(L.cards[0].jitter, 0.9);
        EXPECT_LT(L.cards[0].jitter, 1.0);
    }
    {
        SCOPED_TRACE("W400 H160 labelled");
        const auto L = StarFieldLayout::of({entry("a", 1, 1), entry("b", 1, 2), entry("c", 1, 3), entry("d", 1, 4)}, 400, 160, true);
        // Labels take room at both ends: the ground is 32 above the bottom edge instead of 12, and
        // the rise is 36 less than the ground instead of 6.
        EXPECT_DOUBLE_EQ(L.ground, 128);
        EXPECT_DOUBLE_EQ(L.rise, 92);
        EXPECT_NEAR(L.minHeight, 33.12, 1e-9);
        EXPECT_NEAR(L.reference, 122.72, 1e-9);
        EXPECT_EQ(L.cards.size(), 3);
        EXPECT_NEAR(L.slot, 129.3333, 1e-3);
        EXPECT_NEAR(L.left, 6, 1e-9);
        // Equal sizes keep the given order; the shown ones go oldest first.
        EXPECT_EQ(L.cards[0].entry, 2);
        EXPECT_EQ(L.cards[2].entry, 0);
    }
    {
        SCOPED_TRACE("W60 H40: one card in a slot 48 wide");
        const auto L = StarFieldLayout::of({entry("a", 5, std::nullopt), entry("b", 9, 3)}, 60, 40, false);
        EXPECT_NEAR(L.ground, 32.8, 1e-9);
        EXPECT_NEAR(L.rise, 26.8, 1e-9);
        // 0.36 * 26.8 would be about 9.6, so the floor of 16 applies.
        EXPECT_DOUBLE_EQ(L.minHeight, 16);
        EXPECT_NEAR(L.reference, 47.088, 1e-9);
        ASSERT_EQ(L.cards.size(), 1);
        EXPECT_NEAR(L.slot, 48, 1e-9);
        EXPECT_EQ(L.cards[0].entry, 1);
        // A card's age is relative to the cards shown, not the entry's own 3; a lone dated card
        // gets 1.
        EXPECT_DOUBLE_EQ(L.cards[0].age, 1);
    }
    {
        SCOPED_TRACE("undated stand left; eight entries show seven; zero bytes give the minimum height");
        QList<StarEntry> many;
        for (int i = 0; i < 8; ++i)
            many.append(entry(QByteArray::number(i).constData(), 0, i == 3 ? std::nullopt : std::optional<double>(i)));
        // At this width eight slots would fit (1988 / 227.12 = 8.75), so it is the cap of seven
        // that drops the last entry.
        const auto L = StarFieldLayout::of(many, 2000, 200, false);
        ASSERT_EQ(L.cards.size(), 7);
        EXPECT_EQ(L.cards[0].entry, 3);
        // This is an index into the entries, not a position among the cards: entry 0 has age 0,
        // while the card at position 0 is the undated entry 3.
        EXPECT_EQ(L.newest, 0);
        for (const StarCard& c : L.cards)
            EXPECT_DOUBLE_EQ(c.rect.height(), L.minHeight);
    }
    EXPECT_TRUE(StarFieldLayout::of({}, 300, 120, false).cards.isEmpty());
}

TEST(StarField, FloorDotsFollowTheNewestCard)
{
    // Even columns counted from the newest card's column, wherever that card stands.
    for (double newest : {78.0, 85.0, 222.0}) {
        SCOPED_TRACE(newest);
        // Columns are 14 apart and anchored on the newest card, starting at the first one at 4 or
        // beyond. For 85 that is 15, since 85 - 6 * 14 = 1 lies too far left.
        const auto columns = StarFieldLayout::floorColumns(newest, 300);
        ASSERT_FALSE(columns.isEmpty());
        EXPECT_GE(columns.first(), 4);
        EXPECT_LT(columns.first(), 18);
        int dotted = 0;
        for (double x : columns) {
            const bool dots = StarFieldLayout::columnDotted(x, newest);
            dotted += dots;
            // Left of the newest card the quotient is negative, and an odd one leaves -1 in C++.
            // Comparing with 0 therefore works on both sides, where a comparison with 1 would not.
            EXPECT_EQ(dots, std::llround((x - newest) / 14) % 2 == 0);
        }
        EXPECT_TRUE(StarFieldLayout::columnDotted(newest, newest));
        EXPECT_GT(dotted, 0);
        EXPECT_LT(dotted, columns.size());
    }
}

TEST(ArtRoutes, PictureTreeRoutes)
{
    const QRectF box(200, 40, 200, 150);
    // Side routes start 2 points outside the box's left edge, at 0.32, 0.5 and 0.72 of its height
    // (40 + 0.32 * 150 = 88), and end at x 28. The fourth leaves 2 points below the bottom edge,
    // at the middle.
    const auto routes = ArtRoutes::treeRoutes(ArtRoutes::TreeKind::growth, box);
    ASSERT_EQ(routes.size(), 4);
    expectPoints(routes[0], {{198, 88}, {178, 88}, {178, 67}, {28, 67}});
    expectPoints(routes[1], {{198, 115}, {166, 115}, {166, 97}, {122, 97}, {122, 130}, {28, 130}});
    expectPoints(routes[2], {{198, 148}, {174, 148}, {174, 163}, {94, 163}, {94, 172}, {28, 172}});
    expectPoints(routes[3], {{300, 192}, {300, 196.5}, {110, 196.5}});
    const auto m = ArtRoutes::treeMeasures(box, 1);
    EXPECT_DOUBLE_EQ(m.unit, 17);
    EXPECT_DOUBLE_EQ(m.cornerRadius, 25.5);
    EXPECT_DOUBLE_EQ(m.reach, 460);
    for (auto kind : {ArtRoutes::TreeKind::growth, ArtRoutes::TreeKind::projects, ArtRoutes::TreeKind::largest}) {
        EXPECT_EQ(ArtRoutes::treeKindNamed(ArtRoutes::treeKindName(kind)), kind);
        // This box begins at x 30, so the start 2 points outside it is already on the limit of 28,
        // and no bend may go further left.
        for (const auto& route : ArtRoutes::treeRoutes(kind, QRectF(30, 10, 60, 40)))
            for (QPointF p : route)
                EXPECT_GE(p.x(), 28);
    }

    // The first corner is rounded by half its 20-point leg, from (188, 88) to (178, 78).
    const QPainterPath path = ArtRoutes::rounded(routes[0], m.cornerRadius);
    ASSERT_GE(path.elementCount(), 3);
    EXPECT_EQ(QPointF(path.elementAt(1)), QPointF(188, 88));
    EXPECT_EQ(QPointF(path.elementAt(path.elementCount() - 1)), QPointF(28, 67));
    struct Rounding {
        const char* what;
        ArtRoutes::Polyline points;
        int elements;
    } roundings[] = {
        {"one point", {{1, 1}}, 0},
        {"a sharp corner between 1-point segments", {{0, 0}, {1, 0}, {1, 1}}, 3},
        {"a rounded corner", {{0, 0}, {10, 0}, {10, 10}}, 6}, // move, line, curve (3), line
    };
    for (const Rounding& r : roundings) {
        SCOPED_TRACE(r.what);
        // The radius of 14 exceeds what both corners can hold. The 10-point legs still leave room
        // for a curve, while the 1-point legs keep the corner as two plain lines.
        const auto p = ArtRoutes::rounded(r.points, 14);
        EXPECT_EQ(p.elementCount(), r.elements);
    }
}

TEST(ArtRoutes, CordsAndTheirCards)
{
    const QSizeF size(400, 300);
    const QRectF box(200, 60, 120, 100);
    // The second cord starts at the first one's bend, (260, 200.4), so the two share the stem
    // below the box. The bend lies one corner radius under the start: 162 + 38.4.
    const auto c = ArtRoutes::cords(size, box);
    ASSERT_EQ(c.size(), 3);
    expectPoints(c[0], {{260, 162}, {260, 200.4}, {164, 200.4}, {164, 282}});
    expectPoints(c[1], {{260, 200.4}, {260, 282}});
    expectPoints(c[2], {{198, 124.4}, {150, 124.4}, {150, 178.4}, {54, 178.4}, {54, 250.4}});
    const auto m = ArtRoutes::cordMeasures(box);
    EXPECT_DOUBLE_EQ(m.cornerRadius, 38.4);
    EXPECT_DOUBLE_EQ(m.reach, 252);
    EXPECT_DOUBLE_EQ(m.card.width(), 60);
    EXPECT_NEAR(m.card.height(), 37.2, 1e-9);
    // The first two cords end at y 282, where a card 37.2 high would reach 319.2 and leave the
    // 300-point area. The third would end at 287.6 and is refused as well, so fitting the height
    // alone is not enough.
    for (const auto& cord : c)
        EXPECT_FALSE(ArtRoutes::cordCard(size, box, cord.last(), {}));

    // A card wholly inside, within reach, unless a clearance rectangle (grown by 8) meets it.
    const QSizeF tall(600, 600);
    const auto inside = ArtRoutes::cordCard(tall, box, {260, 282}, {});
    ASSERT_TRUE(inside);
    EXPECT_EQ(*inside, QRectF(230, 282, 60, m.card.height()));
    // The card ends at 319.2. Grown by 8, a clearance from 326 begins at 318 and meets it; one
    // from 328 begins at 320 and just misses.
    EXPECT_FALSE(ArtRoutes::cordCard(tall, box, {260, 282}, {QRectF(200, 326, 120, 20)}));
    EXPECT_TRUE(ArtRoutes::cordCard(tall, box, {260, 282}, {QRectF(200, 328, 120, 20)}));
    for (const auto& cord : ArtRoutes::cords({200, 120}, QRectF(30, 10, 100, 90)))
        for (QPointF p : cord) {
            // In a tiny area the cords are held to 24 from the left edge and 18 from the bottom:
            // 120 - 18 = 102.
            EXPECT_GE(p.x(), 24);
            EXPECT_LE(p.y(), 102);
        }
}

// A full disc has 60 segments, and shares above 1 stay there. A small positive share still shows
// an arc: 0.05 gives 6, not 3. Zero, negative and NaN shares give none.
TEST(ArtMeasures, DiscOrbsGridAndTimeline)
{
    struct Arc {
        double share;
        int segments;
    } arcs[] = {{0.7, 41}, {0.05, 6}, {1, 60}, {1.5, 60}, {0.5, 30}, {0, 0}, {-1, 0}, {std::nan(""), 0}};
    for (const Arc& a : arcs) {
        SCOPED_TRACE(a.share);
        EXPECT_EQ(ArtMeasures::discSegments(a.share), a.segments);
    }

    struct Pitch {
        const char* what;
        int count;
        double width;
        double pitch;
    } pitches[] = {
        {"one orb: the diameter", 1, 500, 20},
        {"spread over the width", 5, 100, 20},
        {"never closer than 0.6 diameters", 10, 50, 12},
        {"never farther than 1.45 diameters", 3, 1000, 29},
    };
    for (const Pitch& p : pitches) {
        SCOPED_TRACE(p.what);
        // Between its limits the pitch is (width - diameter) / (count - 1): (100 - 20) / 4 = 20.
        // One orb needs its own answer, since its divisor would be 0.
        EXPECT_DOUBLE_EQ(ArtMeasures::orbPitch(p.count, 20, p.width), p.pitch);
    }
    EXPECT_DOUBLE_EQ(ArtMeasures::orbStrength(0, 5, 1), 0.35);
    EXPECT_DOUBLE_EQ(ArtMeasures::orbStrength(4, 5, 1), 1);
    // A lone orb is first and last at once and gets full strength, not the 0.35 of a chain's first
    // orb.
    EXPECT_DOUBLE_EQ(ArtMeasures::orbStrength(0, 1, 2), 1);

    // Lines run every 13 points from the top right corner while within 30 of it; a fourth would be
    // 39 away. Dots stand only where an even column meets an even row, both counted from the
    // corner.
    const auto grid = ArtMeasures::cornerGrid(200, 30);
    EXPECT_EQ(grid.columns, (QList<double>{200, 187, 174}));
    EXPECT_EQ(grid.rows, (QList<double>{0, 13, 26}));
    EXPECT_EQ(grid.dots, (QList<QPointF>{{200, 0}, {200, 26}, {174, 0}, {174, 26}}));

    // Three days share a width of 90, so the first centre is at 15. Bars fit 4 + 18 * sqrt(files /
    // most files): 4 of 16 gives 13. A day without files has no bar at all, not one of 4. A window
    // of 0 still includes the last day, and one longer than the list covers it from the first.
    const auto days = ArtMeasures::timeline({{0, 0}, {4, 0}, {16, 1000}}, 0, 90);
    ASSERT_EQ(days.size(), 3);
    EXPECT_DOUBLE_EQ(days[0].x, 15);
    EXPECT_DOUBLE_EQ(days[0].barHeight, 0);
    EXPECT_DOUBLE_EQ(days[1].barHeight, 13);
    EXPECT_DOUBLE_EQ(days[1].beadRadius, 4);
    EXPECT_DOUBLE_EQ(days[1].brightness, 0.3);
    EXPECT_DOUBLE_EQ(days[2].barHeight, 22);
    EXPECT_DOUBLE_EQ(days[2].beadRadius, 9);
    EXPECT_FALSE(days[1].inWindow);
    EXPECT_TRUE(days[2].inWindow);
    EXPECT_TRUE(ArtMeasures::timeline({{1, 1}, {1, 1}}, 5, 10)[0].inWindow);

    // The rim runs 2 points past each side in 64 equal steps, so point 32 is the middle, where the
    // horizon is at its highest.
    const auto rim = ArtMeasures::horizonRim(100, 60, 50);
    ASSERT_EQ(rim.size(), 65);
    EXPECT_DOUBLE_EQ(rim.first().x(), -2);
    EXPECT_DOUBLE_EQ(rim[32].y(), 60);
    // The point lies 200 from the middle and the radius is only 50, so the height stops at 60 + 50
    // and no root of a negative number is taken. An infinite radius gives a flat horizon at 60.
    EXPECT_DOUBLE_EQ(ArtMeasures::horizonHeightAt(0, 400, 60, 50), 110); // beyond the planet: its centre
    EXPECT_DOUBLE_EQ(ArtMeasures::horizonHeightAt(7, 400, 60, qInf()), 60);
}
