#pragma once

#include <QColor>
#include "Theme/PaintedImageItem.h"
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace qm {

// One filled and edged shape of the design system: a rounded rectangle with continuous corners or a
// capsule, filled with a colour or a linear gradient (colours spread evenly, or at `fillLocations`)
// in one of four directions, optionally with the pressed fill's inner shadow, edged with a border
// inside the shape in a colour or a top-down gradient that ends at `borderFillEnd`, and brightened
// by adding `brightness` to every channel. Painted with QPainter at the window's pixel ratio; main
// (GUI) thread. A shape whose fill and edge are alike along its middle (a plain or top-down fill, a
// left-right one for the rows) is painted as its corners and a sliver between, stretched on screen.
class SurfaceShape : public PaintedImageItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY shapeChanged)
    Q_PROPERTY(bool continuous READ continuous WRITE setContinuous NOTIFY shapeChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY shapeChanged)
    Q_PROPERTY(QVariantList fill READ fill WRITE setFill NOTIFY shapeChanged)
    Q_PROPERTY(QVariantList fillLocations READ fillLocations WRITE setFillLocations NOTIFY shapeChanged)
    Q_PROPERTY(Direction direction READ direction WRITE setDirection NOTIFY shapeChanged)
    Q_PROPERTY(bool innerShadow READ innerShadow WRITE setInnerShadow NOTIFY shapeChanged)
    Q_PROPERTY(double borderWidth READ borderWidth WRITE setBorderWidth NOTIFY shapeChanged)
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor NOTIFY shapeChanged)
    Q_PROPERTY(QVariantList borderFill READ borderFill WRITE setBorderFill NOTIFY shapeChanged)
    Q_PROPERTY(double borderFillEnd READ borderFillEnd WRITE setBorderFillEnd NOTIFY shapeChanged)
    Q_PROPERTY(double brightness READ brightness WRITE setBrightness NOTIFY shapeChanged)
public:
    enum Direction { Vertical, Horizontal, Diagonal, AntiDiagonal };
    Q_ENUM(Direction)

    explicit SurfaceShape(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

protected:
    QString sharedLook() const override;
    Stretch stretch() const override;

public:

    double radius() const { return m_radius; }
    void setRadius(double v);
    bool continuous() const { return m_continuous; }
    void setContinuous(bool v);
    QColor color() const { return m_color; }
    void setColor(const QColor& v);
    QVariantList fill() const { return m_fill; }
    void setFill(const QVariantList& v);
    QVariantList fillLocations() const { return m_fillLocations; }
    void setFillLocations(const QVariantList& v);
    Direction direction() const { return m_direction; }
    void setDirection(Direction v);
    bool innerShadow() const { return m_innerShadow; }
    void setInnerShadow(bool v);
    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double v);
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor& v);
    QVariantList borderFill() const { return m_borderFill; }
    void setBorderFill(const QVariantList& v);
    double borderFillEnd() const { return m_borderFillEnd; }
    void setBorderFillEnd(double v);
    double brightness() const { return m_brightness; }
    void setBrightness(double v);

Q_SIGNALS:
    void shapeChanged();

private:
    template <typename T> void assign(T& field, const T& value);

    double m_radius = 0;
    bool m_continuous = true;
    QColor m_color = Qt::transparent;
    QVariantList m_fill;
    QVariantList m_fillLocations;
    Direction m_direction = Vertical;
    bool m_innerShadow = false;
    double m_borderWidth = 0;
    QColor m_borderColor = Qt::transparent;
    QVariantList m_borderFill;
    double m_borderFillEnd = 1.0;
    double m_brightness = 0;
};

} // namespace qm
