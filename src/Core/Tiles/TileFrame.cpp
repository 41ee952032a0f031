/*
 * Picks a card's layout numbers from its variant and size by fixed thresholds, with no state
 * between calls. The subtitle rule also gates the trailing view. The clearance step filters
 * measured rectangles and shifts the remaining ones in their order.
 */
#include "Core/Tiles/TileFrame.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace TileFrame {

double inset(TileVariant variant)
{
    return variant == TileVariant::small ? 16 : 20;
}

double sideWidth(double tileWidth, double inset)
{
    const double share = (tileWidth - 2 * inset) * 0.3;
    // std::clamp would return NaN unchanged, so non-finite shares are settled first: plus infinity
    // takes 360, NaN and minus infinity 240. A 1200 wide tile with inset 20 gives 1160 * 0.3 =
    // 348.
    if (!std::isfinite(share))
        return share > 0 ? 360 : 240;
    return std::clamp(share, 240.0, 360.0);
}

Layout layout(TileVariant variant, bool hasSide)
{
    if (variant == TileVariant::small)
        return Layout::small;
    if (variant == TileVariant::wide && hasSide)
        return Layout::sideBySide;
    return Layout::column;
}

double headingSize(TileVariant variant)
{
    switch (variant) {
    case TileVariant::small: return 13;
    case TileVariant::medium: return 15;
    default: return 17;
    }
}

double spacing(TileVariant variant)
{
    switch (variant) {
    case TileVariant::small: return 6;
    case TileVariant::medium: return 10;
    default: return 16;
    }
}

bool showsSubtitle(TileVariant variant)
{
    return variant != TileVariant::small && variant != TileVariant::medium;
}

bool showsTrailing(TileVariant variant, double tileWidth)
{
    return showsSubtitle(variant) && (tileWidth == 0 || tileWidth >= 520);
}

bool mainShowsMini(double mainHeight)
{
    // The negated test makes a NaN height choose the compact content.
    return !(mainHeight >= 60);
}

} // namespace TileFrame

QList<QRectF> TileClearance::gather(const QList<QRectF>& measured, double inset)
{
    QList<QRectF> out;
    out.reserve(measured.size());
    const double by = std::isfinite(inset) ? inset : 0;
    for (const QRectF& r : measured) {
        // The negated tests also drop a NaN width or height, which a plain <= 1 would let through.
        if (!(r.width() > 1) || !(r.height() > 1) || !std::isfinite(r.x()) || !std::isfinite(r.y()))
            continue;
        out.append(r.translated(by, by));
    }
    return out;
}

} // namespace qm
