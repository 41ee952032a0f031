#pragma once

// The activity card's chart: one glass column per day on a square-root axis with four labelled
// rules, the busiest (or pointed-at) day marked by a halo and a pill, day labels below, and behind
// the columns a glow group (eight blurred layers, masked off the columns) in its own item, cached as
// the resting glow of every column plus the focus column's strip: only that item's opacity breathes, a step a second on the charts' clock and only while
// motion is allowed, so breathing repaints nothing. Reports the day under the pointer through
// `hoveredDay` (-1: none). Main thread; empty input draws the empty axis.

#include "Core/DiskCards/ActivityCard.h"

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace qm {

class ActivityGlowItem;

class ActivityCurvesItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // [{day, made, changed, bytes}], oldest first.
    Q_PROPERTY(QVariantList points READ points WRITE setPoints NOTIFY pointsChanged)
    // Day numbers and counts as QML numbers (whole); -1: none.
    Q_PROPERTY(double busiest READ busiestValue WRITE setBusiestValue NOTIFY changed)
    Q_PROPERTY(double busiestCount READ busiestCountValue WRITE setBusiestCountValue NOTIFY changed)
    Q_PROPERTY(double hoveredDay READ hoveredDayValue WRITE setHoveredDayValue NOTIFY hoveredDayChanged)
    Q_PROPERTY(double reveal MEMBER m_reveal WRITE setReveal NOTIFY changed)
    Q_PROPERTY(QSizeF tileSize MEMBER m_tileSize WRITE setTileSize NOTIFY changed)
    Q_PROPERTY(QColor core MEMBER m_core WRITE setCore NOTIFY changed)
    Q_PROPERTY(QStringList labels READ labels NOTIFY pointsChanged)
    Q_PROPERTY(int paints READ paints NOTIFY painted)
    Q_PROPERTY(int glowPaints READ glowPaints NOTIFY painted)
    Q_PROPERTY(int glowDrawings READ glowDrawings NOTIFY painted)
    Q_PROPERTY(double glowOpacity READ glowOpacity NOTIFY painted)

public:
    explicit ActivityCurvesItem(QQuickItem* parent = nullptr);
    ~ActivityCurvesItem() override;

    QVariantList points() const { return m_pointList; }
    void setPoints(const QVariantList& points);
    void setPointValues(const QList<ActivityCurvePoint>& points);
    void setBusiest(qint64 day);
    double busiestValue() const { return double(m_busiest); }
    void setBusiestValue(double day) { setBusiest(qint64(day)); }
    double busiestCountValue() const { return double(m_busiestCount); }
    void setBusiestCountValue(double count) { setBusiestCount(qint64(count)); }
    double hoveredDayValue() const { return double(m_hovered); }
    void setHoveredDayValue(double day) { setHoveredDay(qint64(day)); }
    void setBusiestCount(qint64 count);
    qint64 hoveredDay() const { return m_hovered; }
    void setHoveredDay(qint64 day);
    void setReveal(double reveal);
    void setTileSize(const QSizeF& size);
    void setCore(const QColor& core);
    QStringList labels() const;
    int paints() const { return m_paints; }
    int glowPaints() const;
    // Drawings of the resting glow of every column: once per change of the columns, size, reveal or
    // colour; the pointer only redraws the focus column's strip.
    int glowDrawings() const;
    double glowOpacity() const;

    void paint(QPainter* painter) override;
    // The whole chart, glow group and columns, into one painter (a picture of the chart).
    void render(QPainter* painter);
    // The breathing opacity at `seconds` (1 rest point at 0: about 0.954).
    static double breathing(double seconds);

Q_SIGNALS:
    void pointsChanged();
    void changed();
    void hoveredDayChanged();
    void painted();

protected:
    void hoverMoveEvent(QHoverEvent* event) override;
    void hoverLeaveEvent(QHoverEvent* event) override;
    void geometryChange(const QRectF& now, const QRectF& before) override;

private:
    void refresh();
    void breathe();
    int focusColumn() const;

    QList<ActivityCurvePoint> m_points;
    QVariantList m_pointList;
    qint64 m_busiest = -1, m_busiestCount = -1, m_hovered = -1;
    double m_reveal = 1;
    QSizeF m_tileSize;
    QColor m_core{0x5E, 0x9B, 0xFF};
    int m_paints = 0;
    ActivityGlowItem* m_glow;
};

} // namespace qm
