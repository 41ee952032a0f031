#pragma once

// The storage meter: a capsule track with the used part split into coloured segments (one per kind
// of content), the used space no segment accounts for in a faint wash, and, with the readout on, the
// segment under the pointer named with its size and share of the disk (the other segments dim). The
// readout's card is drawn by a ChartTooltipItem above the meter (StorageMeter.qml). Main thread.
// Out-of-range fractions are clamped; a total below one byte gives no share line.

#include "Core/Charts/ChartGeometry.h"

#include "Theme/PaintedImageItem.h"
#include <QtQml/qqmlregistration.h>

namespace qm {

class StorageMeterItem : public PaintedImageItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double fraction READ fraction WRITE setFraction NOTIFY changed)
    // [{hex, fraction, label, bytes}]
    Q_PROPERTY(QVariantList segments READ segmentList WRITE setSegmentList NOTIFY changed)
    Q_PROPERTY(bool showsSegments MEMBER m_showsSegments NOTIFY changed)
    Q_PROPERTY(bool showsReadout READ showsReadout WRITE setShowsReadout NOTIFY changed)
    // The disk's size in bytes (a double: QML has no 64-bit integer).
    Q_PROPERTY(double total READ total WRITE setTotal NOTIFY changed)
    Q_PROPERTY(QString hovered READ hovered NOTIFY hoveredChanged)
    Q_PROPERTY(QVariantMap readout READ readout NOTIFY hoveredChanged)
    Q_PROPERTY(double readoutX READ readoutX NOTIFY hoveredChanged)
    Q_PROPERTY(QString percentText READ percentText NOTIFY changed)

public:
    explicit StorageMeterItem(QQuickItem* parent = nullptr);

    double fraction() const { return m_fraction; }
    void setFraction(double f);
    QVariantList segmentList() const;
    void setSegmentList(const QVariantList& list);
    void setSegments(const QList<MeterSegment>& segments);
    bool showsReadout() const { return m_showsReadout; }
    void setShowsReadout(bool on);
    double total() const { return double(m_total); }
    void setTotal(double bytes);
    QString hovered() const { return m_hovered.value_or(QString()); }
    QVariantMap readout() const;
    double readoutX() const;
    QString percentText() const;
    // Hover at a position (the pointer's path; tests drive it through real events too).
    Q_INVOKABLE void hoverAt(double x);
    void paint(QPainter* painter) override;

Q_SIGNALS:
    void changed();
    void hoveredChanged();

protected:
    void hoverEnterEvent(QHoverEvent* event) override;
    void hoverMoveEvent(QHoverEvent* event) override;
    void hoverLeaveEvent(QHoverEvent* event) override;

private:
    double m_fraction = 0;
    QList<MeterSegment> m_segments;
    bool m_showsSegments = true;
    bool m_showsReadout = false;
    qint64 m_total = 0;
    std::optional<QString> m_hovered;
    QList<ChartColors> m_segmentColors; // resolved on the main thread
    ChartColors m_accentColors;
    void refreshColors();
    void setHovered(std::optional<QString> id);
    std::optional<int> hoveredIndex() const;
};

} // namespace qm
