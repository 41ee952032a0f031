#pragma once

// The "File formats" card's figures: the categories it works with (the snapshot's first six) and
// the format that stands for them, each format's conversion saving, how many category panels a
// tile variant shows, how the rows of a panel fit its height, the panel's glow, and the size of the
// backdrop's extension lettering. Pure functions of a snapshot and sizes; any thread. Nothing fails:
// a missing kind gives no rows, non-finite sizes place nothing.

#include "Core/Dashboard/DashboardSnapshot.h"

#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QString>

#include <optional>

namespace qm {

struct FormatsArt {
    struct Leading {
        QString ext;
        CategoryStat stat;
        bool operator==(const Leading&) const = default;
    };
    std::optional<Leading> leading;
    QList<CategoryFigure> categories; // at most six

    static FormatsArt of(const DashboardSnapshot& snapshot);
    bool hasData() const { return !categories.isEmpty() && leading.has_value(); }
    bool operator==(const FormatsArt&) const = default;
};

struct PlacedFormat {
    FormatFigure row;
    bool detailed = false; // may draw its saving line
    bool operator==(const PlacedFormat&) const = default;
};

namespace FormatsCard {
// Bytes a conversion could save: bytes − trunc(bytes × factor), never below 0; 0 without a rule.
qint64 saving(const FormatFigure& row);
// Panels by variant: small 0, medium 2, large 6, wide 3, tall 3.
int panelCount(const QString& variant);
// Rows placed top-down into `room` points: 41 pt a row, 55 with its saving line, 4 pt apart.
QList<PlacedFormat> fitting(const QList<FormatFigure>& rows, double room, bool detailed);
// A panel is detailed (saving lines allowed) only when wider than 250 pt.
bool detailedPanel(double width);
// 0.25 + 1.6 × category ÷ indexed, at most 1; 0.25 without indexed bytes.
double panelGlow(qint64 categoryBytes, qint64 indexedBytes);
// Letter size of the backdrop's extension: about 102 % of the width, at most 55 % of the height,
// never below 24; `width100` is the text's width at size 100.
double letterSize(double width100, double tileWidth, double tileHeight);
// The small tile's caption: "1.2 GB · 1,234 files".
QString leadingCaption(const CategoryStat& stat);
QString emptyText();
// The extension tag's outline in `r`: three corners rounded by 4.5, the top-right one cut off
// diagonally by `fold`; and the folded-over corner, the triangle under that cut.
QPainterPath tagOutline(const QRectF& r, double fold);
QPainterPath tagFold(const QRectF& r, double fold);
} // namespace FormatsCard

} // namespace qm
