/*
 * Sorts tile sizes into variants by fixed thresholds and converts variants to and from their text,
 * with rawValue as the one table for both directions.
 */
#include "Core/DashboardGrid/TileVariant.h"

namespace qm {

QString rawValue(TileVariant variant)
{
    switch (variant) {
    case TileVariant::small: return QStringLiteral("small");
    case TileVariant::medium: return QStringLiteral("medium");
    case TileVariant::large: return QStringLiteral("large");
    case TileVariant::wide: return QStringLiteral("wide");
    case TileVariant::tall: return QStringLiteral("tall");
    }
    return {};
}

std::optional<TileVariant> tileVariantFromRaw(const QString& raw)
{
    for (TileVariant v : {TileVariant::small, TileVariant::medium, TileVariant::large, TileVariant::wide, TileVariant::tall})
        if (rawValue(v) == raw)
            return v;
    return std::nullopt;
}

TileVariant resolveTileVariant(QSizeF size)
{
    const double w = size.width(), h = size.height();
    if (!(w > 0) || !(h > 0))
        return TileVariant::large;
    if (h < 320)
        return w >= 700 ? TileVariant::wide : TileVariant::small;
    // Short tiles are already gone here. 820 by 480 is wide, as 1.7 * 480 = 816; 820 by 500 would
    // need 850 and falls through to medium.
    if (w >= 820 && w >= 1.7 * h)
        return TileVariant::wide;
    if (h >= 520)
        return w < 480 ? TileVariant::tall : TileVariant::large;
    return TileVariant::medium;
}

} // namespace qm
