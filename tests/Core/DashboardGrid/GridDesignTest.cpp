#include "Core/DashboardGrid/GridDesign.h"
#include "Core/DashboardGrid/GridEditing.h"
#include "Core/DashboardGrid/GridLayout.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace qm;

namespace {

QSet<QString> gridDesignTestAll()
{
    const QStringList keys = GridDesign::designedKeys();
    return QSet<QString>(keys.begin(), keys.end());
}

QString gridDesignTestOrder(const QList<GridTile>& tiles)
{
    QStringList out;
    for (const GridTile& t : tiles)
        out.append(GridDesign::text(t));
    return out.join(QLatin1Char(' '));
}

QString gridDesignTestRows(const QList<GridPlacement>& placed)
{
    QStringList out;
    for (const GridPlacement& p : placed)
        out.append(QStringLiteral("%1:%2@%3r%4%5").arg(p.id).arg(p.span).arg(p.column).arg(p.row).arg(p.stretched ? "*" : ""));
    return out.join(QLatin1Char(' '));
}

} // namespace

// Stored texts, good and bad, read through the one parser: what survives, what the design fills in.
TEST(GridDesign, StoredTextsReadAsTilesAndTheDesignFillsTheRest)
{
    struct Case {
        QStringList stored;
        QString leading;   // the first tiles' texts
    } cases[] = {
        {{}, "reclaimable|4|2 growth|8|2 hero|4|2"},
        {{"growth|8|2"}, "reclaimable|4|2 growth|8|2 hero|4|2 largestFiles|4|2"},
        {{"hero|2|1"}, "reclaimable|4|2 hero|3|1 growth|8|2"},
        {{"hero|40|1"}, "reclaimable|4|2 hero|12|1"},
        {{"hero|+6|0"}, "reclaimable|4|2 hero|6|0"},
        {{"hero|6|1", "hero|8|2"}, "reclaimable|4|2 hero|6|1 growth|8|2"},
        {{"largestFolders|6|1"}, "reclaimable|4|2 growingFastest|6|1"},
        {{"nothing|6|1", "age|4|0"}, "reclaimable|4|2 age|4|0 growth|8|2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.join(',').toStdString());
        EXPECT_TRUE(gridDesignTestOrder(GridDesign::tiles(c.stored, gridDesignTestAll())).startsWith(c.leading))
            << gridDesignTestOrder(GridDesign::tiles(c.stored, gridDesignTestAll())).toStdString();
    }
    // Malformed: no tile from the text; the hero comes back from the design after the stored tiles.
    for (const QString bad : {"hero|6|3", "hero|6", "hero|6|1|x", "hero||6|1", "hero|six|1"}) {
        SCOPED_TRACE(bad.toStdString());
        const QString order = gridDesignTestOrder(GridDesign::tiles({bad, "age|3|0"}, gridDesignTestAll()));
        EXPECT_TRUE(order.startsWith("reclaimable|4|2 age|3|0 growth|8|2 hero|4|2 ")) << order.toStdString();
        EXPECT_EQ(order.count("hero"), 1);
    }
    // Designed order with nothing stored; a set without the hero yields none even when stored.
    EXPECT_EQ(GridDesign::tiles({}, gridDesignTestAll()).size(), 16);
    QSet<QString> noHero = gridDesignTestAll();
    noHero.remove("hero");
    for (const GridTile& t : GridDesign::tiles({"hero|6|1"}, noHero))
        EXPECT_NE(t.id, "hero");
}

TEST(GridDesign, StoreKeepsAbsentCardsTextsInPlace)
{
    const QList<GridTile> tiles{{"reclaimable", {4, TileHeight::tall}, {4, 6, 8, 12}}, {"growth", {8, TileHeight::tall}, {6, 8, 12}}};
    const QStringList previous{"reclaimable|4|2", "duplicates|4|1", "growth|8|2"};
    EXPECT_EQ(GridDesign::store(tiles, {"duplicates"}, previous), previous);
    EXPECT_EQ(GridDesign::store(tiles, {}, previous), QStringList({"reclaimable|4|2", "growth|8|2"}));
    // A kept id that is among the tiles is never put back twice; a put-back text keeps its old size.
    EXPECT_EQ(GridDesign::store(tiles, {"growth", "duplicates"}, {"growth|6|0", "duplicates|12|0"}),
              QStringList({"reclaimable|4|2", "duplicates|12|0", "growth|8|2"}));
}

// The shown cards of both grids (the dashboard's and the tray panel's) in designed order: given in any
// order, each once, unknown keys dropped.
TEST(GridDesign, DesignedOrderListsTheShownPiecesOnceInDesignedOrder)
{
    struct Case {
        const char* name;
        QStringList keys;
        QStringList rows;
    };
    const Case cases[] = {
        {"none", {}, {}},
        {"shuffled", {"duplicates", "hero", "growth", "reclaimable"}, {"reclaimable", "growth", "hero", "duplicates"}},
        {"twice and unknown", {"activity", "nope", "activity", "", "hero"}, {"hero", "activity"}},
        {"every piece backwards", [] { QStringList k = GridDesign::designedKeys(); std::reverse(k.begin(), k.end()); return k; }(),
         GridDesign::designedKeys()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GridDesign::designedOrder(c.keys), c.rows);
    }
}

TEST(GridDesign, ReorderFindsTheSlotUnderTheHand)
{
    const QList<GridTile> designed = GridDesign::tiles({}, gridDesignTestAll());
    const auto placed = GridLayout::pack(designed, 1400);
    const auto ageFrame = std::find_if(placed.begin(), placed.end(), [](const auto& p) { return p.id == "age"; })->frame;
    EXPECT_FALSE(GridDesign::reorder(designed, "age", ageFrame.center(), 1400, 16, true));
    const auto moved = GridDesign::reorder(designed, "age", QPointF(100, 300), 1400, 16, true);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->destination, 0);
    ASSERT_TRUE(moved->order);
    EXPECT_EQ(moved->order->first().id, "age");
    EXPECT_FALSE(GridDesign::reorder(designed, "nothing", QPointF(0, 0), 1400, 16, true));
}

TEST(GridLayout, PacksAtEachWidth)
{
    const QList<GridTile> designed = GridDesign::tiles({}, gridDesignTestAll());
    struct Case {
        double width;
        QString rows;
    } cases[] = {
        {1400, "reclaimable:4@0r0 growth:8@4r0 hero:4@0r1 largestFiles:4@4r1 activity:4@8r1 breakdown:12@0r2 "
               "hourly:4@0r3 insights:8@4r3 treemap:6@0r4 age:3@6r4 versions:3@9r4 health:8@0r5 duplicates:4@8r5 "
               "growingFastest:7@0r6 projects:5@7r6 fileTypes:12@0r7"},
        {1000, "reclaimable:4@0r0 growth:8@4r0 hero:4@0r1 largestFiles:4@4r1 activity:4@8r1 breakdown:12@0r2 "
               "hourly:4@0r3 insights:8@4r3 treemap:6@0r4 age:6@6r4 versions:4@0r5 health:8@4r5 duplicates:4@0r6 "
               "growingFastest:8@4r6 projects:12@0r7 fileTypes:12@0r8"},
        {800, "reclaimable:6@0r0 hero:6@6r0 growth:12@0r1 largestFiles:6@0r2 activity:6@6r2 breakdown:12@0r3 "
              "hourly:6@0r4 treemap:6@6r4 insights:12@0r5 age:6@0r6 versions:6@6r6 health:12@0r7 duplicates:6@0r8 "
              "projects:6@6r8 growingFastest:12@0r9 fileTypes:12@0r10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(gridDesignTestRows(GridLayout::pack(designed, c.width)), c.rows);
    }
    const auto at1400 = GridLayout::pack(designed, 1400);
    EXPECT_DOUBLE_EQ(GridLayout::height(at1400), 4202);
    EXPECT_EQ(at1400.at(0).frame, QRectF(0, 0, 456, 660));
    EXPECT_EQ(at1400.at(1).frame, QRectF(472, 0, 928, 660));
    // Under 640 every tile has a row of its own, the whole width: its content lies side by side, so
    // a tall tile is as tall as a regular one (at 660 the first card stood over a tall empty area),
    // and the shorter heights stay. No width packs nothing.
    for (const GridPlacement& p : GridLayout::pack(designed, 600)) {
        SCOPED_TRACE(p.id.toStdString());
        EXPECT_EQ(p.span, 12);
        EXPECT_EQ(p.frame.height(), p.id == "hourly" || p.id == "insights" ? 250 : 400);
    }
    EXPECT_TRUE(GridLayout::pack(designed, 0).isEmpty());
    EXPECT_TRUE(GridLayout::pack(designed, -5).isEmpty());
    EXPECT_EQ(GridLayout::height({}), 0);
    // The 7+3 stretch: the hero widens to 8, then growth (6, 8, 12) takes the last column stretched.
    const QList<GridTile> pair{{"hero", {7, TileHeight::regular}, {4, 6, 8, 12}}, {"growth", {3, TileHeight::regular}, {6, 8, 12}}};
    EXPECT_EQ(gridDesignTestRows(GridLayout::pack(pair, 1400)), "hero:8@0r0 growth:4@8r0*");
    // The panel's heights and width: three compact span-4 tiles.
    const QList<GridTile> three(3, GridTile{"age", {4, TileHeight::compact}, {3, 4, 6, 8, 12}});
    const auto panel = GridLayout::pack(three, 1002, 16, {214, 340, 520});
    EXPECT_NEAR(panel.at(1).frame.x(), 339.33, 0.01);
    EXPECT_NEAR(panel.at(2).frame.x(), 678.67, 0.01);
    EXPECT_DOUBLE_EQ(panel.at(2).frame.right(), 1002);
    EXPECT_DOUBLE_EQ(panel.at(0).frame.height(), 214);
}

TEST(GridEditing, ResizeSnapsSpanAndHeight)
{
    const GridTile tile{"age", {3, TileHeight::tall}, {3, 4, 6, 8, 12}};
    const double pitch = (1400 - 176) / 12.0 + 16;   // 118
    struct Case {
        QPointF corner;
        int span;
        TileHeight height;
    } cases[] = {
        {{pitch * 4 - 16, 325}, 4, TileHeight::compact},   // h 325 is a tie: the smaller height
        {{pitch * 5 - 16, 530}, 4, TileHeight::regular},   // 5 columns: 4 and 6 tie, the earlier wins
        {{pitch * 7 - 16, 700}, 6, TileHeight::tall},
        {{-50, -80}, 3, TileHeight::compact},              // above and left of the tile
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.corner.x());
        const TileSize size = GridEditing::resized(tile, c.corner, {0, 0}, 1400);
        EXPECT_EQ(size.span, c.span);
        EXPECT_EQ(size.height, c.height);
    }
    EXPECT_EQ(GridEditing::resized({"x", {5, TileHeight::tall}, {}}, {900, 0}, {0, 0}, 1400).span, 3);
    EXPECT_EQ(GridEditing::resized({"x", {5, TileHeight::tall}, {8}}, {10, 0}, {0, 0}, 1400).span, 8);
}

TEST(GridEditing, EdgeSpeedsAndScrollSteps)
{
    struct Case {
        double y, height, inset, speed;
    } cases[] = {
        {400, 800, 54, 0},       // the middle
        {54 + 40, 800, 54, -7},  // halfway into the top zone, below the bar
        {10, 800, 54, -14},      // above the top edge of the visible area
        {760, 800, 54, 14 * (760 - 54 - (800 - 54 - 80)) / 80.0},
        {900, 800, 54, 14},
        {54 + 70, 150, 54, -14 * 10 / 80.0},   // a low view: the top zone wins where both apply
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        EXPECT_NEAR(GridEditing::edgeSpeed(c.y, c.height, c.inset), c.speed, 1e-9);
    }
    EXPECT_EQ(GridEditing::scrolled(0, 14, 2000, 800, 54), 14);
    EXPECT_EQ(GridEditing::scrolled(1195, 14, 2000, 800, 54), 1200);
    EXPECT_FALSE(GridEditing::scrolled(1200, 14, 2000, 800, 54));
    EXPECT_EQ(GridEditing::scrolled(-50, -14, 2000, 800, 54), -54);
    EXPECT_FALSE(GridEditing::scrolled(0, 14, 500, 800, 0));
}

TEST(GridEditing, TiltFollowsSidewaysSpeedUpToTheLimit)
{
    GridEditing::Motion m;
    for (int k = 0; k < 200; ++k)
        m = GridEditing::tick(m, 2000 * 0.016, 0.016);
    EXPECT_NEAR(m.tilt, 2.6, 0.03);   // within the 0.005-degree write threshold of a 16 ms step
    for (int k = 0; k < 400; ++k)
        m = GridEditing::tick(m, 0, 0.016);
    EXPECT_NEAR(m.tilt, 0, 0.03);
}

// The wobble: each key's beat is fixed ("hero" 693/997, so it turns the other way); the corners
// travel about 2.6 points whatever the tile's size; no corner or no size is still.
TEST(GridEditing, WobbleTurnsEachTileByItsBeat)
{
    EXPECT_DOUBLE_EQ(GridEditing::wobbleBeat(QStringLiteral("hero")), 693.0 / 997);
    struct Case {
        double width, height, beat, corner, peakDegrees;
    };
    const Case cases[] = {
        {300, 250, 0.2, 2.6, 0.7629},
        {1002, 660, 0.2, 2.6, 0.2483},
        {300, 250, 0.7, 2.6, -0.7629},  // a late beat turns the other way
        {300, 250, 0.2, 0, 0},
        {0, 250, 0.2, 2.6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " beat " << c.beat << " corner " << c.corner);
        // The peak of sin(2π(phase + beat)) is at phase + beat = 1/4.
        double phase = 0.25 - c.beat;
        if (phase < 0)
            phase += 1;
        const GridEditing::Wobble w = GridEditing::wobble(phase, c.beat, c.corner, c.width, c.height);
        EXPECT_NEAR(w.degrees, c.peakDegrees, 1e-3);
        EXPECT_NEAR(w.scale, c.corner > 0 && c.width > 0 ? 0.996 : 1, 1e-9);  // cos(π) at the peak
        // The cycle closes on itself: phase 1 draws what phase 0 drew.
        const GridEditing::Wobble start = GridEditing::wobble(0, c.beat, c.corner, c.width, c.height);
        const GridEditing::Wobble end = GridEditing::wobble(1, c.beat, c.corner, c.width, c.height);
        EXPECT_NEAR(start.degrees, end.degrees, 1e-9);
        EXPECT_NEAR(start.scale, end.scale, 1e-9);
    }
}
