/*
 * Turns a tile variant, text widths and a value series into plain numbers for drawing, keeping no
 * state. The mini strip finds its peak with the same search that picks the default lit bar, so
 * both settle on the first largest value.
 */
#include "Core/Tiles/TileFigureRules.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {
// A size for drawing: non-numbers and negatives are 0.
double tileFigureExtent(double v)
{
    return std::isfinite(v) && v > 0 ? v : 0.0;
}
} // namespace

namespace TileFigureRules {

double figureSize(TileVariant variant)
{
    switch (variant) {
    case TileVariant::small: return 30;
    case TileVariant::medium: return 32;
    default: return 40;
    }
}

double captionSize(TileVariant variant)
{
    return variant == TileVariant::small ? 11 : 12.5;
}

double fitScale(double natural, double available)
{
    // NaN has to leave here, because std::clamp would hand it on. Otherwise 200 points of text in
    // 150 gives 0.75, while 200 in 100 stops at 0.7.
    if (!(natural > 0) || !std::isfinite(natural) || std::isnan(available))
        return 1;
    return std::clamp(available / natural, minimumScale, 1.0);
}

PillCapsule pillCapsule(bool tinted)
{
    return tinted ? PillCapsule{0.14, 0} : PillCapsule{};
}

std::optional<int> miniBarsLit(const QList<double>& values, std::optional<int> lit)
{
    if (lit)
        return *lit >= 0 && *lit < values.size() ? lit : std::nullopt;
    std::optional<int> first;
    for (int i = 0; i < values.size(); ++i)
        if (!std::isnan(values[i]) && (!first || values[i] > values[*first]))
            first = i;
    return first;
}

QList<QRectF> miniBars(const QList<double>& values, double width, double height)
{
    const double W = tileFigureExtent(width), H = tileFigureExtent(height);
    const std::optional<int> top = miniBarsLit(values, std::nullopt);
    const double peak = top ? values[*top] : 0;
    const double slot = W / std::max<qsizetype>(values.size(), 1);
    const double barWidth = std::max(slot * 0.62, 2.0);
    QList<QRectF> bars;
    for (int i = 0; i < values.size(); ++i) {
        // The square root lifts small values: 1 against a peak of 4 stands at half the height, not
        // a quarter. A negative value gives NaN here, which the comparison below turns into a
        // stub.
        const double fraction = peak > 0 && std::isfinite(peak) ? std::sqrt(values[i] / peak) : 0;
        const double tall = fraction * H;
        const double barHeight = tall >= 2 ? tall : 2; // a value that gives no number is a stub too
        bars.append(QRectF(slot * i + (slot - barWidth) / 2, H - barHeight, barWidth, barHeight));
    }
    return bars;
}

} // namespace TileFigureRules

} // namespace qm
