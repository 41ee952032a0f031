#pragma once

#include "Theme/PaintedImageItem.h"

#include <QColor>
#include <QtQml/qqmlregistration.h>

namespace qm {

// A ring and an arc on it, as the progress rings and the turning wait mark draw them: an optional
// full circle in `trackColor` (transparent: none), then the arc in `color` from `start` for `span`,
// both in turns clockwise from twelve o'clock, stroked `lineWidth` wide with round or flat ends. The
// circle's `radius` (0: the item's half-side less half the line) sits at the item's centre. A drawn
// item, so rings of one look share their picture and a hidden ring holds none. Main thread; nothing
// fails (a span outside 0 to 1 is clamped, NaN draws no arc).
class RingArc : public PaintedImageItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double start MEMBER m_start WRITE setStart NOTIFY changed)
    Q_PROPERTY(double span MEMBER m_span WRITE setSpan NOTIFY changed)
    Q_PROPERTY(QColor color MEMBER m_color WRITE setColor NOTIFY changed)
    Q_PROPERTY(QColor trackColor MEMBER m_track WRITE setTrackColor NOTIFY changed)
    Q_PROPERTY(double lineWidth MEMBER m_lineWidth WRITE setLineWidth NOTIFY changed)
    Q_PROPERTY(double radius MEMBER m_radius WRITE setRadius NOTIFY changed)
    Q_PROPERTY(bool roundCap MEMBER m_roundCap WRITE setRoundCap NOTIFY changed)

public:
    explicit RingArc(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

    void setStart(double v) { assign(m_start, v); }
    void setSpan(double v) { assign(m_span, v); }
    void setColor(const QColor& v) { assign(m_color, v); }
    void setTrackColor(const QColor& v) { assign(m_track, v); }
    void setLineWidth(double v) { assign(m_lineWidth, v); }
    void setRadius(double v) { assign(m_radius, v); }
    void setRoundCap(bool v) { assign(m_roundCap, v); }

Q_SIGNALS:
    void changed();

protected:
    QString sharedLook() const override;

private:
    template <typename T> void assign(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        Q_EMIT changed();
        update();
    }

    double m_start = 0;
    double m_span = 0;
    QColor m_color = Qt::white;
    QColor m_track = Qt::transparent;
    double m_lineWidth = 2;
    double m_radius = 0;
    bool m_roundCap = true;
};

} // namespace qm
