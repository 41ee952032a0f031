#pragma once

#include "Theme/PaintedImageItem.h"

#include <QColor>
#include <QtQml/qqmlregistration.h>

namespace qm {

// The drop shadow of a surface as its own item, drawn behind it. The item is larger than the
// surface by `margin` on every side (so the blur has room); the surface's shape (corner `radius`,
// capsule when negative) sits inside that margin. `outsideOnly` leaves the surface's own area clear,
// as the glass shadow plate needs. Painted with QPainter and blurred in memory as a drawn item
// (PaintedImageItem): plates of one size and look share one picture, and a plate hidden or out of
// view holds none. A wide blur has no detail a pixel of half the size would show: its picture is
// made at half the resolution and scaled up on screen (a shadow cut out of its shape keeps the full
// resolution for the cut). GUI thread; painted while the scene graph syncs.
class ShadowPlate : public PaintedImageItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double radius MEMBER m_radius WRITE setRadius NOTIFY plateChanged)
    Q_PROPERTY(bool continuous MEMBER m_continuous WRITE setContinuous NOTIFY plateChanged)
    Q_PROPERTY(QColor shadowColor MEMBER m_color WRITE setShadowColor NOTIFY plateChanged)
    Q_PROPERTY(double blur MEMBER m_blur WRITE setBlur NOTIFY plateChanged)
    Q_PROPERTY(double offsetY MEMBER m_offsetY WRITE setOffsetY NOTIFY plateChanged)
    Q_PROPERTY(double margin MEMBER m_margin WRITE setMargin NOTIFY plateChanged)
    Q_PROPERTY(bool outsideOnly MEMBER m_outsideOnly WRITE setOutsideOnly NOTIFY plateChanged)
public:
    explicit ShadowPlate(QQuickItem* parent = nullptr);

    void paint(QPainter* painter) override;

    void setRadius(double v);
    void setContinuous(bool v);
    void setShadowColor(const QColor& v);
    void setBlur(double v);
    void setOffsetY(double v);
    void setMargin(double v);
    void setOutsideOnly(bool v);

Q_SIGNALS:
    void plateChanged();

protected:
    bool paintsOnPool() const override { return true; }
    QString sharedLook() const override;
    double resolution() const override;

private:
    template <typename T> void assign(T& field, const T& value);

    double m_radius = 0;
    bool m_continuous = true;
    QColor m_color = Qt::transparent;
    double m_blur = 0;
    double m_offsetY = 0;
    double m_margin = 0;
    bool m_outsideOnly = false;
};

} // namespace qm
