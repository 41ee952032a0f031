#pragma once

// What a line chart tells assistive technologies about itself: one numeric x axis (at least one unit
// wide), one y axis over the shown domain with the ticks as gridlines, and one continuous series per
// run of the line, so a gap between runs reads as separate series. Missing texts become empty titles
// and plain numbers. `spoken()` turns the description into the sentence a screen reader announces
// for the chart as a whole. Plain values; any thread.

#include "Core/Charts/LineLayout.h"

#include <QList>
#include <QPointF>
#include <QString>

#include <functional>
#include <optional>

namespace qm {

struct LineChartAccessibility {
    QString title, summary, xAxisTitle, yAxisTitle;
    std::function<QString(double)> xLabel, yLabel;
};

struct ChartDescription {
    struct Axis {
        QString title;
        double low = 0, high = 1;
        QList<double> gridlines;
        std::function<QString(double)> valueText; // never empty
    };
    struct Series {
        QString name;
        bool continuous = true;
        QList<QPointF> points;
    };
    std::optional<QString> title, summary;
    Axis x, y;
    QList<Series> series;

    // "Storage over time. 120 GB used. Day from 1 Dec to 31 Dec; Used from 0 B to 120 GB. 31 points."
    QString spoken() const;
};

struct LineChartDescriptor {
    QList<LineChartPoint> points; // the drawn layout's sorted points
    QList<IndexRange> runs;       // the layout's window runs
    double domainLow = 0, domainHigh = 1;
    QList<double> ticks;
    std::optional<LineChartAccessibility> accessibility;

    static LineChartDescriptor of(const LineLayout& layout, std::optional<LineChartAccessibility> accessibility);
    ChartDescription make() const;
};

} // namespace qm
