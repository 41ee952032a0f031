// The tray panel's compact dashboard: tile order and sizes, the packing of an opened card, the drawn
// width of compact tiles, the reorder of a carried tile and the edge-scroll steps.
#include "Core/DashboardGrid/MenuBarPanel.h"

#include <gtest/gtest.h>

using namespace qm;

namespace {

// Reduces tiles to their ids in list order, so that a test can compare a whole order with one
// string list.
QStringList menuBarPanelIds(const QList<GridTile>& tiles)
{
    QStringList out;
    for (const GridTile& t : tiles)
        out.append(t.id);
    return out;
}

// The hero plus five ordinary cards; the tests that need a full panel pass this set as the shown
// ids.
const QSet<QString> g_menuBarFive{"hero", "growth", "activity", "reclaimable", "largestFiles", "treemap"};

// Each case splits the result in two: the leading ids the stored order decides, and a remainder
// that must match the layout order with those ids taken out.
TEST(MenuBarPanelTest, OrderPutsTheHeroFirstThenTheStoredOrderThenTheLayout)
{
    // With no stored order the tiles come in layout order, which gives the baseline for the
    // remainder below.
    const QStringList layoutOrder = menuBarPanelIds(MenuBarPanel::gridTiles({}, g_menuBarFive, {}, {}, false));
    ASSERT_EQ(layoutOrder.first(), "hero");
    struct Case {
        const char* what;
        QStringList order;
        QStringList leading;
    };
    const Case cases[] = {
        {"an id listed twice counts at its first place", {"growth", "activity", "growth"}, {"hero", "growth", "activity"}},
        {"unknown ids and a stray hero change nothing", {"nonsense", "hero", "treemap"}, {"hero", "treemap"}},
        {"empty: the layout order", {}, {"hero"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList got = menuBarPanelIds(MenuBarPanel::gridTiles({}, g_menuBarFive, c.order, {}, false));
        EXPECT_EQ(got.mid(0, c.leading.size()), c.leading);
        // For the order growth, activity, growth the leading part is hero, growth, activity, so
        // those three leave the baseline and what remains must follow untouched.
        QStringList rest = layoutOrder;
        for (const QString& id : c.leading)
            rest.removeOne(id);
        EXPECT_EQ(got.mid(c.leading.size()), rest) << "the others in layout order";
    }
}

// The opened card is second in the order but does not split the row: the next compact cards move
// up to fill the row before it, and the last one starts a row after it.
TEST(MenuBarPanelTest, OpeningTheSecondCardGivesItARowOfItsOwn)
{
    const QStringList order{"growth", "activity", "reclaimable", "largestFiles", "treemap"}; // A..E
    const auto tiles = MenuBarPanel::gridTiles({}, g_menuBarFive, order, {"activity"}, false);
    const auto placements = MenuBarPanel::pack(tiles);
    QList<QStringList> rows;
    for (const GridPlacement& p : placements) {
        if (p.id == "hero")
            continue;
        // Placements name their row by index, so the list grows until that index exists.
        while (rows.size() <= p.row)
            rows.append(QStringList());
        rows[p.row].append(p.id);
    }
    // The hero is skipped above, so rows without any other card stay empty; dropping them keeps
    // the comparison free of absolute row numbers.
    rows.removeAll(QStringList());
    EXPECT_EQ(rows, (QList<QStringList>{{"growth", "reclaimable", "largestFiles"}, {"activity"}, {"treemap"}}));
    for (const GridPlacement& p : placements) {
        SCOPED_TRACE(p.id.toStdString());
        if (p.id == "activity") {
            EXPECT_EQ(p.frame.size(), QSizeF(1002, 520));
        }
        if (p.id == "treemap") {
            // Three such widths make 970 of the 1002 points, so a compact card alone in its row is
            // still drawn as one of three.
            EXPECT_NEAR(MenuBarPanel::drawnWidth(p, false), 323.333333, 1e-5) << "its slot spans the row";
        }
    }
    // Arranging draws every card compact again.
    for (const GridTile& t : MenuBarPanel::gridTiles({}, g_menuBarFive, order, {"activity"}, true))
        if (t.id != "hero") {
            EXPECT_EQ(t.size.span, 4);
        }
}

// The carried tile is taken out and put in at the place the tile under the pointer held, so the
// tiles between them shift by one. With A, B, C, carrying A onto C gives B, C, A, and carrying C
// onto A gives C, A, B.
TEST(MenuBarPanelTest, CarryOverTakesThePlaceOfTheTileUnderThePointer)
{
    const QSet<QString> three{"hero", "growth", "activity", "reclaimable"}; // A, B, C
    const QStringList abc{"growth", "activity", "reclaimable"};
    const auto at = [&](const QStringList& order) {
        return MenuBarPanel::pack(MenuBarPanel::gridTiles({}, three, order, {}, false));
    };
    // Looks the centre up in the packing of the given order, because a tile's frame moves whenever
    // the order changes. An id that is not placed gives a point outside the grid.
    const auto centreOf = [&](const QStringList& order, const QString& id) {
        for (const GridPlacement& p : at(order))
            if (p.id == id)
                return p.frame.center();
        return QPointF(-1, -1);
    };
    EXPECT_EQ(MenuBarPanel::carryOver(at(abc), "growth", centreOf(abc, "reclaimable")),
              QStringList({"activity", "reclaimable", "growth"}));
    EXPECT_EQ(MenuBarPanel::carryOver(at(abc), "reclaimable", centreOf(abc, "growth")),
              QStringList({"reclaimable", "growth", "activity"}));
    // One drag over B and on over C writes twice.
    const auto first = MenuBarPanel::carryOver(at(abc), "growth", centreOf(abc, "activity"));
    // Has to hold before the next step, which dereferences the optional.
    ASSERT_EQ(first, QStringList({"activity", "growth", "reclaimable"}));
    // The second move starts from the packing of the first result, as the tiles have already
    // changed places by then.
    EXPECT_EQ(MenuBarPanel::carryOver(at(*first), "growth", centreOf(*first, "reclaimable")),
              QStringList({"activity", "reclaimable", "growth"}));
    // Over the hero, over its own slot, over nothing, or an id not shown: nothing changes.
    EXPECT_FALSE(MenuBarPanel::carryOver(at(abc), "growth", centreOf(abc, "hero")));
    EXPECT_FALSE(MenuBarPanel::carryOver(at(abc), "growth", centreOf(abc, "growth")));
    EXPECT_FALSE(MenuBarPanel::carryOver(at(abc), "growth", QPointF(-50, -50)));
    EXPECT_FALSE(MenuBarPanel::carryOver(at(abc), "versions", centreOf(abc, "activity")));
}

// Speed rises linearly over the 90 points next to either edge, negative towards the top and at
// most 14. At 45 that is 14 * (90 - 45) / 90 = 7 upwards; 455 lies 45 from the bottom and gives 7
// downwards. Points outside the view keep the full speed, and 90 and 410 already stand still.
TEST(MenuBarPanelTest, EdgeSpeedsOfAFiveHundredPointView)
{
    struct Case {
        double y, speed;
    };
    for (const Case c : {Case{45, -7}, Case{0, -14}, Case{-30, -14}, Case{455, 7}, Case{520, 14}, Case{90, 0}, Case{410, 0}, Case{250, 0}}) {
        SCOPED_TRACE(c.y);
        EXPECT_NEAR(MenuBarPanel::edgeSpeed(c.y, 500), c.speed, 1e-12);
    }
}

} // namespace
