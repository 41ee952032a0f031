#pragma once

// The chart tooltip card as an item of its own, for readings whose card stands outside the chart
// that owns them (the storage meter's readout rises above the meter). Its implicit size is the
// card's. Takes no pointer input. Main thread; an empty content draws nothing.

#include "Core/Charts/ChartGeometry.h"

#include "Theme/PaintedImageItem.h"
#include <QtQml/qqmlregistration.h>

namespace qm {

class ChartTooltipItem : public PaintedImageItem {
    Q_OBJECT
    QML_ELEMENT
    // {title, value, detail?, delta?, rows: [{label, value}]}
    Q_PROPERTY(QVariantMap content READ content WRITE setContent NOTIFY contentChanged)

public:
    explicit ChartTooltipItem(QQuickItem* parent = nullptr);
    QVariantMap content() const { return m_map; }
    void setContent(const QVariantMap& content);
    void paint(QPainter* painter) override;

    static QVariantMap toMap(const ChartTooltipContent& content);
    static ChartTooltipContent fromMap(const QVariantMap& map);

Q_SIGNALS:
    void contentChanged();

private:
    QVariantMap m_map;
    ChartTooltipContent m_content;
};

} // namespace qm
