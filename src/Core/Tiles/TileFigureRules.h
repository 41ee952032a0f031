#pragma once

// The sizes and small rules of a card's headline figure, its title-row pill and the strip of mini
// bars: the figure's and caption's type sizes by variant and how far a line may shrink, the pill's
// capsule with or without a tint, and where each mini bar stands and which one is lit. Pure; any
// thread. Non-numbers, infinities and negative sizes give the minimum stubs and no lit bar, never a
// failure.

#include "Core/DashboardGrid/TileVariant.h"

#include <QList>
#include <QRectF>

#include <optional>

namespace qm {

namespace TileFigureRules {

double figureSize(TileVariant variant);  // 30 small, 32 medium, 40 large, wide and tall
double captionSize(TileVariant variant); // 11 small, 12.5 the others
constexpr double minimumScale = 0.7;
// The scale a one-line text takes to fit `available`: 1 when it fits, never below minimumScale.
double fitScale(double natural, double available);

// The capsule behind a pill: a tint's fill at 0.14 without a visible edge, or white at 0.07 with a
// white 1-point edge at 0.08.
struct PillCapsule {
    double fillOpacity = 0.07;
    double edgeOpacity = 0.08;
    bool operator==(const PillCapsule&) const = default;
};
PillCapsule pillCapsule(bool tinted);
constexpr double pillTextSize = 11.5, pillPaddingAcross = 11, pillPaddingDown = 5;

// The lit bar: `lit` when given (an index past the bars lights none), else the first largest value.
std::optional<int> miniBarsLit(const QList<double>& values, std::optional<int> lit);
// One frame per value in a width × height strip: slots of width / n, bars max(0.62 slot, 2) wide
// centred in their slot and max(sqrt(value / peak) × height, 2) tall on the bottom edge.
QList<QRectF> miniBars(const QList<double>& values, double width, double height);
constexpr double miniBarRadius = 2, miniBarOpacity = 0.55, miniBarFoot = 0.35, miniBarGlint = 0.18;

} // namespace TileFigureRules

} // namespace qm
