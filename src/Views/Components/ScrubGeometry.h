#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace qm {

// The arithmetic of the scrub bar: the played fraction of a position, the band that answers to the
// pointer, where the knob sits, and the position under the pointer. QML binds the bar to it.
// Main thread (QML); the static functions are pure and any thread may call them.
class ScrubGeometry : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double value READ value WRITE setValue NOTIFY changed)
    Q_PROPERTY(double total READ total WRITE setTotal NOTIFY changed)
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY changed)
    Q_PROPERTY(double barHeight READ barHeight WRITE setBarHeight NOTIFY changed)
    Q_PROPERTY(double fraction READ fraction NOTIFY changed)
    Q_PROPERTY(double playedWidth READ playedWidth NOTIFY changed)
    Q_PROPERTY(double bandHeight READ bandHeight NOTIFY changed)
    Q_PROPERTY(double knobDiameter READ knobDiameter NOTIFY changed)
    Q_PROPERTY(double knobX READ knobX NOTIFY changed)

public:
    using QObject::QObject;

    // value / total clamped to 0...1; 0 when total is 0 or less or the quotient is undefined.
    static double fractionOf(double value, double total);
    // The position under a pointer at `x` of a band `width` wide: total x clamp(x / width, 0, 1).
    static double valueAt(double x, double width, double total);
    // The band is at least 16 points and four bar heights tall.
    static double bandHeightOf(double barHeight) { return barHeight * 4 > 16 ? barHeight * 4 : 16; }

    double value() const { return m_value; }
    void setValue(double value);
    double total() const { return m_total; }
    void setTotal(double total);
    double width() const { return m_width; }
    void setWidth(double width);
    double barHeight() const { return m_barHeight; }
    void setBarHeight(double height);

    double fraction() const { return fractionOf(m_value, m_total); }
    double playedWidth() const;
    double bandHeight() const { return bandHeightOf(m_barHeight); }
    double knobDiameter() const { return 2.6 * m_barHeight; }
    // The knob's left edge: its centre on the end of the played part.
    double knobX() const { return playedWidth() - 1.3 * m_barHeight; }

    Q_INVOKABLE double valueAtX(double x) const { return valueAt(x, m_width, m_total); }

Q_SIGNALS:
    void changed();

private:
    void assign(double& field, double value);

    double m_value = 0;
    double m_total = 0;
    double m_width = 0;
    double m_barHeight = 3;
};

} // namespace qm
