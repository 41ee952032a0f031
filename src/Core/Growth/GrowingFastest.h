#pragma once

// The "Growing fastest" card's figures: the figure of the selected range (an empty one when the
// snapshot has none), the layout plan of each tile variant (figure height, where the art stands,
// how many bars and panel columns), where the card picture goes, how many folder rows fit a height
// and how tall they are, the two facts under the big figure, the rows' detail and bulk-operation
// note, the rim strength of the backdrop, and the geometry of the growth sliders drawn when the
// picture is missing. Pure functions of their inputs, the locale and the size units; any thread.
// Nothing fails: sizes of 0, negative or non-finite numbers give clamped or empty results.

#include "Core/Dashboard/DashboardSnapshot.h"
#include "Core/DashboardGrid/TileVariant.h"

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>

namespace qm {

struct GrowingFastestPlan {
    std::optional<double> figureHeight;   // absent in small tiles
    QRectF horizon;
    QRectF beams;                         // where the picture or the sliders stand
    int beamCount = 0;
    int panelLines = 0;                   // columns of the "Growth over the period" panel (0: none)
    double panelHeight = 0;
    bool operator==(const GrowingFastestPlan&) const = default;
};

struct GrowingRowsFit {
    int rows = 1;
    double height = 50;
    bool operator==(const GrowingRowsFit&) const = default;
};

struct GrowthSlidersLayout {
    QRectF panel;
    QRectF inner;     // the panel inset by 12 horizontally and 14 vertically
    double step = 0;  // between track centres
    double width = 0; // of a track
    QList<QRectF> capsules;
    bool operator==(const GrowthSlidersLayout&) const = default;
};

namespace GrowingFastest {

// The figure stored under `range`, or one with that range, total 0, no entries, observed.
GrowingFastestFigure figure(const DashboardSnapshot& snapshot, DashRange range);
// Whether any entry has two or more daily values.
bool hasPanelData(const GrowingFastestFigure& figure);
// The tile size, or 666 × 660 when both sides are 0.
QSizeF cardSize(QSizeF tileSize);
GrowingFastestPlan plan(TileVariant variant, QSizeF size, bool hasPanelData);
// Where a picture of `pictureSize` goes for `plan`; absent without a picture (width not above 0).
std::optional<QRectF> pictureRect(const GrowingFastestPlan& plan, TileVariant variant, QSizeF pictureSize);
// The widest the figure slot may be: it stops before the picture (or the beams without one).
double figureMaxWidth(const GrowingFastestPlan& plan, TileVariant variant, const std::optional<QRectF>& picture);
// The provenance tag is compact in a tile above 0 and below 300 wide.
bool compactTag(QSizeF tileSize);
// Rows for a list `height` high: trunc((h + 8) / 58) within 1 ... entries (1 without entries);
// their height (h − 8 (rows − 1)) / rows within 50 ... 62.
GrowingRowsFit fitRows(double height, int entries);
// The entries with more than one daily value, in order, at most `lines`.
QList<GrowingFastestEntry> panelEntries(const GrowingFastestFigure& figure, int lines);
// "25% of all new data in this period" (total and bytes at least 1), "About 33.3 KB a day"
// (bytes at least 1), in that order.
QStringList facts(const GrowingFastestEntry& entry, const GrowingFastestFigure& figure);
// "7 days", "30 days", "90 days", "1 year".
QString rangeLabel(DashRange range);
// "12 new files · 30 days".
QString detail(const GrowingFastestEntry& entry, const QString& rangeLabel);
// "Excludes 2 bulk operations: 40 files in ~/a, 9 files in /b"; empty without bulk events.
QString bulkNote(const GrowingFastestEntry& entry, const QString& home);
// The backdrop's rim: max(total / (0.02 × userContent), 0.3) capped at 1; 0.6 or 0.3 without content.
double rim(qint64 total, qint64 userContentBytes);
// The new bytes of every entry, in list order.
QList<double> growth(const GrowingFastestFigure& figure);

} // namespace GrowingFastest

namespace GrowthSliders {
// One capsule per growth value in the glass panel under `strip` (see the layout's fields).
GrowthSlidersLayout geometry(const QRectF& strip, QSizeF bounds, const QList<double>& growth);
// Whether anything is drawn: a strip wider than 30 and taller than 40, and at least one value.
bool draws(const QRectF& strip, const QList<double>& growth);
} // namespace GrowthSliders

} // namespace qm
