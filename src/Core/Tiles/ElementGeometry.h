#pragma once

// The pure geometry and rules of the tile kit's drawings: the quantised identity of a cached drawing
// (ElementKey), a stable text hash, the crescent offset, growth beam heights and diagonal stripes
// (ElementGeometry), the plate grid's plan (TilePlateGrid), and the small rules of the pieces (striped
// progress rounding and caption, the neon pill's fraction, the mini line's range, a glass row's
// number). Plain functions; any thread. Hostile input (NaN, infinities, zero or negative sizes,
// tangents of 0) gives empty or clamped results, never a loop or undefined behaviour.

#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QString>

namespace qm {

namespace ElementKey {
// Non-finite values become 0, the rest round(x * 1000) / 1000, halves away from zero.
QList<double> q(const QList<double>& values);
QList<double> qRects(const QList<QRectF>& rects); // x, y, width, height of each
} // namespace ElementKey

namespace ElementGeometry {
quint64 stableHash(const QString& text); // 64-bit FNV-1a of the UTF-8 bytes
double crescentOffset(double litShare, double radius);
QList<double> beamHeights(const QList<double>& growth);
constexpr int maxStripes = 4096;
// Left ends of the stripes along the bottom edge; none for an angle without a usable tangent.
QList<double> stripeStarts(const QRectF& rect, double width, double angleDegrees);
QPainterPath stripes(const QRectF& rect, double width, double angleDegrees);
} // namespace ElementGeometry

struct TilePlan {
    int columns = 1, rows = 1, shown = 0;
    double height = 0;
    bool operator==(const TilePlan&) const = default;
};

namespace TilePlateGrid {
TilePlan plan(int count, double width, double height, double minWidth, double minHeight, double maxHeight,
              double spacing, double aspect);
// The plate rectangles of a plan, row by row; a short last row has wider plates.
QList<QRectF> layout(const TilePlan& plan, double width, double spacing);
} // namespace TilePlateGrid

namespace TileKitRules {
// A fraction clamped to 0 ... 1 (NaN as 0).
double clampFraction(double fraction);
// The striped bar's drawn fraction: steps of 1/200.
double stripedFraction(double fraction);
bool stripedCaptionShows(double fraction);
struct Range {
    double low = 0, high = 1;
};
// The mini line's value range: a flat series widened by 1, then 6 % padding either side.
Range miniLineRange(const QList<double>& values);
QString rowNumber(int number); // "%02d"
} // namespace TileKitRules

} // namespace qm
