// The small rules of the kit's caption, atmosphere, ghost rows, inner panel, ornaments and provenance
// tags.

#include "Core/Tiles/TilePieceRules.h"

#include <gtest/gtest.h>

#include <limits>

using namespace qm;

namespace {
// NaN answers false to every <, > and == test, so the tables below use it to pin that each rule
// turns it into an ordinary result: no overflow, the width 2, depth 0, alpha 0.
const double pieceRulesNaN = std::numeric_limits<double>::quiet_NaN();
}

TEST(TilePieceRules, CaptionOverflowAndBubble)
{
    struct Case {
        // With expands false the widths do not matter: 400 in a space of 100 still reports no
        // overflow.
        bool expands;
        double natural, given;
        bool overflows;
    } cases[] = {
        {true, 100.5, 100, false}, // within half a point: fits
        {true, 100.6, 100, true},  {false, 400, 100, false}, {true, pieceRulesNaN, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.natural);
        EXPECT_EQ(TilePieceRules::captionOverflows(c.expands, c.natural, c.given), c.overflows);
    }
    // The widths fit natural + 1 held between 2 and 341: 0 would give 1 and is raised to 2, 120
    // gives 121, 900 is cut to 341.
    const std::pair<double, double> bubbles[] = {{0, 2}, {1, 2}, {120, 121}, {900, 341}, {pieceRulesNaN, 2}};
    for (const auto& [natural, width] : bubbles) {
        SCOPED_TRACE(natural);
        EXPECT_EQ(TilePieceRules::bubbleTextWidth(natural), width);
    }
}

TEST(TilePieceRules, SheenGhostRowsPanelAndOrnaments)
{
    // A height of 3 already gives exactly 0, like a negative or NaN one, so the depth is not a
    // plain share of the height.
    const std::pair<double, double> sheens[] = {{300, 64}, {100, 28}, {3, 0}, {-10, 0}, {pieceRulesNaN, 0}};
    for (const auto& [h, d] : sheens) {
        SCOPED_TRACE(h);
        EXPECT_DOUBLE_EQ(TilePieceRules::sheenDepth(h), d);
    }

    // A count of 0 still yields one row, the same as a count of 1.
    for (int count : {0, 1}) {
        SCOPED_TRACE(count);
        const auto rows = TilePieceRules::ghostRows(count);
        // A fatal check, because rows[0] is read next and must exist.
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0].number, "01");
    }
    const auto five = TilePieceRules::ghostRows(5);
    ASSERT_EQ(five.size(), 5);
    // Each row's first bar is 18 shorter than the one above: 120 - 4 * 18 = 48 for the fifth. An
    // eighth row would come to 120 - 7 * 18 = -6, hence the floor at 0 tested below.
    const double firstBars[] = {120, 102, 84, 66, 48};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(five[i].firstBar, firstBars[i]);
        EXPECT_EQ(five[i].secondBar, 70);
    }
    // Numbers count from one and are padded to two digits, so index 4 reads "05".
    EXPECT_EQ(five[4].number, "05");
    // Beyond seven rows the first bar shrinks to nothing, never below.
    for (const auto& row : TilePieceRules::ghostRows(12))
        EXPECT_GE(row.firstBar, 0) << row.number.toStdString();
    EXPECT_EQ(TilePieceRules::ghostRows(12).last().number, "12");
    EXPECT_DOUBLE_EQ(TilePieceRules::ghostOpacity(0.35), 0.55);
    // Zero stays exactly zero, and large input stops at full opacity.
    EXPECT_DOUBLE_EQ(TilePieceRules::ghostOpacity(0), 0);
    EXPECT_DOUBLE_EQ(TilePieceRules::ghostOpacity(5), 1);

    EXPECT_EQ(TilePieceRules::panelTitle("Largest folders"), "LARGEST FOLDERS");
    // The alpha is 0.3 times the glow, with the glow held to 0..1: 0.5 gives 0.15, while 4 counts
    // as 1 and gives 0.3.
    const std::pair<double, double> glows[] = {{-1, 0}, {0, 0}, {0.5, 0.15}, {1, 0.3}, {4, 0.3}, {pieceRulesNaN, 0}};
    for (const auto& [glow, alpha] : glows) {
        SCOPED_TRACE(glow);
        EXPECT_DOUBLE_EQ(TilePieceRules::panelGlowAlpha(glow), alpha);
    }

    // The band takes 35% of the height up to 120: 100 gives 35, but 400 would give 140 and is
    // capped.
    EXPECT_DOUBLE_EQ(TilePieceRules::footBandHeight(100), 35);
    EXPECT_DOUBLE_EQ(TilePieceRules::footBandHeight(400), 120);
    // With a step of 20 the first ring is 3 * 20 = 60 wide and each further one adds 2 * 20, so
    // the seventh is 60 + 6 * 40 = 300.
    EXPECT_EQ(TilePieceRules::ringDiameters(7, 20), (QList<double>{60, 100, 140, 180, 220, 260, 300}));
    EXPECT_DOUBLE_EQ(TilePieceRules::rings(7, 20).last().fade, 1.0 / 7);
    // A negative count gives an empty list.
    EXPECT_TRUE(TilePieceRules::rings(-3, 20).isEmpty());

    struct Corner {
        const char* ornament;
        QPointF point;
        // An empty optional means no light at all, which differs from a light at (0, 0). The
        // beam's light sits at the given point, while the orb's is at (1, 0) whatever point is
        // passed.
        std::optional<QPointF> light;
    } corners[] = {
        {"beam", {0.3, 0.7}, QPointF(0.3, 0.7)}, {"orb", {0.3, 0.7}, QPointF(1, 0)},
        {"crosshair", {}, QPointF(0, 0)},       {"none", {}, std::nullopt},
        {"footGlow", {}, std::nullopt},
    };
    for (const Corner& c : corners) {
        SCOPED_TRACE(c.ornament);
        EXPECT_EQ(TilePieceRules::cornerLight(c.ornament, c.point), c.light);
    }
}

TEST(Provenance, FaceOfEachConfidence)
{
    struct Case {
        const char* name;
        // A note that is not empty replaces the default wording but leaves the symbol alone, as
        // the two "computed" rows show.
        const char* note;
        bool compact;
        const char* symbol;
        const char* wording;
        // Filled only in the compact rows, where it repeats the wording.
        const char* tooltip;
    } cases[] = {
        {"exact", "", false, "checkmark.seal", "Measured", ""},
        {"observed", "", false, "eye", "Observed", ""},
        {"inferred", "", false, "wand.and.stars", "Inferred", ""},
        {"estimated", "", true, "function", "Estimated", "Estimated"},
        {"guessed", "", false, "questionmark.circle", "Guessed", ""},
        {"computed", "vs 30 days ago", false, "function", "vs 30 days ago", ""},
        {"computed", "", true, "function", "Computed", "Computed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.compact ? " compact" : ""));
        const auto confidence = Provenance::confidenceNamed(c.name);
        // Stops here on an unknown name, since the optional is dereferenced just below.
        ASSERT_TRUE(confidence);
        const Provenance::Face f = Provenance::face(*confidence, c.note, c.compact);
        EXPECT_EQ(f.symbol, c.symbol);
        EXPECT_EQ(f.wording, c.wording);
        EXPECT_EQ(f.tooltip, c.tooltip);
        // Models hand the tag the name it reads back, never the label ("Measured" names nothing).
        EXPECT_EQ(Provenance::confidenceName(*confidence), c.name);
    }
    EXPECT_FALSE(Provenance::confidenceNamed("Measured"));
    EXPECT_FALSE(Provenance::confidenceNamed(""));
}
