// Where the tour's hole and card go: the card's side and centre against the hole, the hole's growth,
// clipping and corners, the chips' cut-out, and what each key does.
#include "Core/Tour/TourGeometry.h"
#include "Core/Tour/TourStops.h"

#include <QKeySequence>
#include <Qt>

#include <gtest/gtest.h>

using namespace qm;
namespace G = qm::TourGeometry;

namespace {
// Turns a placement into the word used in the tables, so that a failed check prints a side and not
// an enum number.
const char* tourGeometryEdgeName(const TourCardPlacement& p)
{
    // Tested before the edge, so whatever edge an inside placement carries has no influence on the
    // name.
    if (p.inside)
        return "inside";
    switch (p.edge) {
    case TourEdge::top: return "top";
    case TourEdge::bottom: return "bottom";
    case TourEdge::leading: return "leading";
    case TourEdge::trailing: return "trailing";
    }
    // Matches no side in the table, so an edge outside the four named ones fails the comparison.
    return "?";
}
} // namespace

TEST(TourPlacement, SideCentreAndTriangle)
{
    struct Case {
        const char* name;
        QRectF hole;
        QSizeF window;
        // The expected centres use half of this: a height of 236 gives the 118 in the expressions
        // below.
        double cardHeight;
        // Names the edge of the card that faces the hole, not the side of the hole the card is on:
        // a card under the hole has "top", a card to its left "trailing".
        const char* side;
        QPointF centre;
        // Offset of the triangle from the card's centre along that edge, negative towards the left
        // or the top. It is 0 when the card could be centred on the hole.
        double pointer;
    };
    const QSizeF wide(1440, 900);
    // First row: the hole ends at y 600, so the centre is 600 + 22 + 118 = 740, and x is 670 + 50
    // = 720. Second row: under the hole the card would end at 700 + 22 + 236 = 958, past the
    // window's 900, so it goes over at 660 - 22 - 118 = 520. Near the left edge the hole's centre
    // is x 10 and the card's is 176, so the triangle would need -166 and stops at -132.
    const QList<Case> cases = {
        {"room below: the card goes under, 22 below the hole", {670, 560, 100, 40}, wide, 236, "top", {720, 740}, 0},
        {"no room below, room above: the card goes over", {670, 660, 100, 40}, wide, 236, "bottom", {720, 520}, 0},
        {"a hole taller than half and wider than 40 %: inside, 22 above its bottom", {100, 100, 800, 600}, wide, 236,
         "inside", {500, 700 - 22 - 118}, 0},
        {"inside a hole reaching the bottom: above the 16-point margin", {100, 100, 800, 800}, wide, 236, "inside",
         {500, 900 - 16 - 22 - 118}, 0},
        {"no room above or below, equal room both sides: the tie goes left", {470, 20, 500, 860}, wide, 236,
         "trailing", {470 - 22 - 160, 450}, 0},
        {"more room on the right: the card goes right", {100, 20, 500, 860}, wide, 236, "leading", {600 + 22 + 160, 450}, 0},
        {"no room anywhere: inside whatever the size", {300, 20, 300, 860}, QSizeF(900, 900), 236, "inside",
         {450, 880 - 22 - 118}, 0},
        {"near the left edge: centred at 176, the triangle clamped to 132", {0, 100, 20, 30}, wide, 236, "top",
         {176, 130 + 22 + 118}, -132},
        {"near the right edge: centred at W - 176", {1420, 100, 20, 30}, wide, 236, "top", {1440 - 176, 270}, 132},
        {"beside, near the top: centred at h/2 + 16, triangle no closer than 28 to the corner", {420, 0, 600, 40},
         QSizeF(1440, 250), 236, "trailing", {238, 134}, 28 - 118},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The hole is passed as the target as well and there are no chips, so neither the hole's
        // growth nor a union can shift the expected numbers.
        const TourCallout out = G::callout(c.hole, c.hole, std::nullopt, c.cardHeight, c.window);
        // Compares the characters; comparing the two pointers would depend on whether equal
        // literals share an address.
        EXPECT_STREQ(tourGeometryEdgeName(out.placement), c.side);
        EXPECT_DOUBLE_EQ(out.centre.x(), c.centre.x());
        EXPECT_DOUBLE_EQ(out.centre.y(), c.centre.y());
        EXPECT_DOUBLE_EQ(out.pointerOffset, c.pointer);
    }
}

TEST(TourPlacement, ChipsJoinTheHoleAndTheCentring)
{
    // The card goes below the union of the hole and the chips, centred on the union of the target
    // and the chips.
    const QRectF target(300, 100, 600, 300);
    // The target grows by 3 on each side to (297, 97, 606, 306), so the hole's bottom is 403.
    const QRectF hole = G::hole(target, {1440, 900});
    const QRectF chips(300, 420, 900, 30);
    const TourCallout out = G::callout(target, hole, chips, 236, {1440, 900});
    EXPECT_EQ(out.placement, TourCardPlacement::at(TourEdge::top));
    // The chips end at 420 + 30 = 450, lower than the hole's 403, so the gap is measured from the
    // chips.
    EXPECT_DOUBLE_EQ(out.centre.y(), 450 + 22 + 118);
    // The target and the chips span 300 to 1200, centre 750. Using the grown hole, which starts at
    // 297, would give 748.5, so this exact value tells the two apart.
    EXPECT_DOUBLE_EQ(out.centre.x(), (300 + 1200) / 2.0);
}

TEST(TourHole, GrowthClipAndCorners)
{
    struct Case {
        const char* name;
        // Affects the corner radius alone; the hole's rectangle is worked out from the target and
        // the window.
        QString anchor;
        QRectF target;
        QRectF hole;
        double radius;
    };
    namespace A = TourAnchor;
    // Growth comes before clipping. For the target at the left edge, 0 to 200 grows to -5 to 205,
    // and moving the left side to 2 leaves a width of 203. The tab's hole is 28 high, so its
    // radius of 14 is exactly half and gives round ends.
    const QList<Case> cases = {
        {"under 40 tall grows 5", A::search, {100, 100, 200, 30}, {95, 95, 210, 40}, 14},
        {"exactly 40 tall grows 3", A::search, {100, 100, 200, 40}, {97, 97, 206, 46}, 14},
        {"a 60-point search hole: radius 12", A::search, {100, 100, 200, 54}, {97, 97, 206, 60}, 12},
        {"the list: 14 plus 3", A::browse, {200, 100, 800, 600}, {197, 97, 806, 606}, 17},
        {"filter: 8 plus 5", A::filter, {100, 100, 80, 28}, {95, 95, 90, 38}, 13},
        {"a section: 6 plus 3", A::details, {100, 100, 300, 200}, {97, 97, 306, 206}, 9},
        {"a tab: a capsule", A::shelfTab, {100, 100, 60, 18}, {95, 95, 70, 28}, 14},
        {"touching the left edge: 2 inside", A::collections, {0, 100, 200, 30}, {2, 95, 203, 40}, 14},
        {"wholly off-screen: left unclipped", A::settings, {-400, 100, 200, 30}, {-405, 95, 210, 40}, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QRectF hole = G::hole(c.target, {1440, 900});
        EXPECT_EQ(hole, c.hole);
        // The radius is asked for with the grown height: the 54-point search target is judged as
        // 60 and gets 12.
        EXPECT_DOUBLE_EQ(G::cornerRadius(c.anchor, hole.height()), c.radius);
    }
}

TEST(TourHole, ChipsCutout)
{
    const QRectF list(200, 100, 800, 600);
    // The chips run from x 180 to 580 and the list starts at 200, so the part to the left is cut
    // and 380 remains.
    EXPECT_EQ(G::chipsCutout(QRectF(180, 120, 400, 20), list), QRectF(200, 120, 380, 20));
    EXPECT_FALSE(G::chipsCutout(QRectF(100, 20, 400, 20), list)) << "centre outside the list";
    // The centre, (301, 130), lies inside the list, so the width of 2 is what rejects these chips.
    EXPECT_FALSE(G::chipsCutout(QRectF(300, 120, 2, 20), list)) << "too narrow";
    EXPECT_FALSE(G::chipsCutout(std::nullopt, list));
    EXPECT_FALSE(G::chipsCutout(QRectF(300, 120, 200, 20), std::nullopt));
}

// A repeated key is swallowed with or without a focused control, even Escape, so holding a key
// down does not run through the stops. Focus changes what Return and Space do, while the arrows
// and Escape keep their meaning.
TEST(TourKeys, WithAndWithoutAFocusedControl)
{
    using K = TourKeyAction;
    struct Case {
        int key;
        bool repeat;
        bool focused;
        K action;
    };
    const QList<Case> cases = {
        {Qt::Key_Right, false, false, K::advance}, {Qt::Key_Return, false, false, K::advance},
        {Qt::Key_Enter, false, false, K::advance}, {Qt::Key_Space, false, false, K::advance},
        {Qt::Key_Left, false, false, K::back},     {Qt::Key_Escape, false, false, K::finish},
        {Qt::Key_Return, false, true, K::pressFocused}, {Qt::Key_Space, false, true, K::pressFocused},
        {Qt::Key_Right, false, true, K::advance},  {Qt::Key_Left, false, true, K::back},
        {Qt::Key_Escape, false, true, K::finish},  {Qt::Key_Right, true, false, K::swallow},
        {Qt::Key_Escape, true, true, K::swallow},  {Qt::Key_Delete, false, false, K::none},
        {Qt::Key_K, false, false, K::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key).toString().toStdString() + (c.repeat ? " repeat" : "") + (c.focused ? " focused" : ""));
        EXPECT_EQ(tourKeyAction(c.key, c.repeat, c.focused), c.action);
    }
}

TEST(TourStops, TableAndTexts)
{
    for (int i = 0; i < kTourStepCount; ++i) {
        // The step is dereferenced without a check, so each index below kTourStepCount must give a
        // step.
        const TourStop stop = tourStop(*tourStep(i));
        SCOPED_TRACE(stop.title.toStdString());
        EXPECT_FALSE(stop.title.isEmpty());
        EXPECT_FALSE(stop.message.contains(QStringLiteral("Mac"))) << "this is not a Mac";
        EXPECT_FALSE(stop.message.contains(QChar(0x2318))) << "no command-key sign";
        // Apart from the split stop, a stop needs nothing or its own anchor.
        if (*tourStep(i) != TourStep::split) {
            EXPECT_TRUE(stop.needs.isEmpty() || stop.needs == QStringList{stop.anchor});
        }
    }
    EXPECT_FALSE(tourStep(-1));
    // The 12 is written out and not taken from kTourStepCount, so this line has to change if a
    // thirteenth stop is added.
    EXPECT_FALSE(tourStep(12));
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(tourStop(TourStep::split).needs, (QStringList{TourAnchor::stackHandle, TourAnchor::panelStack}));
    EXPECT_TRUE(tourStop(TourStep::split).message.contains(QStringLiteral("Ctrl-click")));
    EXPECT_FALSE(tourStop(TourStep::settings).opensOnto);
    EXPECT_TRUE(tourStop(TourStep::details).needs.isEmpty());
}
