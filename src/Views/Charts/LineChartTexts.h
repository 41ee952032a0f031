#pragma once

// What a line chart writes about its points when its owner knows more than x and y: the tooltip of
// a point (with the point before it among all the chart's points, none for the first) and the label
// of a gap between two runs. The chart falls back to its own day-and-bytes texts without one. Main
// thread; an implementation must not fail (a point it does not know still gets a title).

#include "Core/Charts/ChartGeometry.h"
#include "Core/Charts/LineLayout.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace qm {

class LineChartTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by a card model")

public:
    using QObject::QObject;
    virtual ChartTooltipContent tooltip(const LineChartPoint& point, const std::optional<LineChartPoint>& previous) const;
    virtual std::optional<QString> gapDetail(const LineChartPoint& earlier, const LineChartPoint& later) const;
};

} // namespace qm
