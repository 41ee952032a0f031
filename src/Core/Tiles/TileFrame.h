#pragma once

// The rules of a dashboard card's adaptive frame and of its clearance, apart from any drawing.
// TileFrame: from the tile's variant and size, the card padding, the side column's width, which of the
// three layouts the frame takes and what each shows (heading size and colour, stack spacing, subtitle,
// trailing view, mini or main content). TileClearance: the rectangles line art keeps clear of, as the
// frame hands them to its backdrop (slivers dropped, moved by the padding). Pure; any thread; a size
// that is not a number reads as no size.

#include "Core/DashboardGrid/TileVariant.h"

#include <QList>
#include <QRectF>

namespace qm {

namespace TileFrame {

enum class Layout { small, column, sideBySide };

double inset(TileVariant variant);                    // 16 small, 20 otherwise
double sideWidth(double tileWidth, double inset);     // 30 % of the inner width, within 240 ... 360
Layout layout(TileVariant variant, bool hasSide);
double headingSize(TileVariant variant);              // 13 small, 15 medium, 17 otherwise
double spacing(TileVariant variant);                  // 6 small, 10 medium, 16 otherwise
bool showsSubtitle(TileVariant variant);
// The trailing view: not in small or medium tiles, and only while the tile is 0 or at least 520 wide.
bool showsTrailing(TileVariant variant, double tileWidth);
// The main area shows the compact content while it is under 60 points tall.
bool mainShowsMini(double mainHeight);
constexpr double smallMiniHeight = 64;
constexpr double smallMiniGap = 4;
constexpr double sideSpacing = 20;

} // namespace TileFrame

namespace TileClearance {
// Drops rectangles not more than 1 point wide or high and moves the rest by `inset` right and down.
QList<QRectF> gather(const QList<QRectF>& measured, double inset);
constexpr double fadeWiden = 7, fadeLift = 5, fadeCorner = 9, fadeBlur = 6;
} // namespace TileClearance

} // namespace qm
