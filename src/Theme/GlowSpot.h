#pragma once

#include "Theme/PaintedImageItem.h"

#include <QColor>
#include <QtQml/qqmlregistration.h>

namespace qm {

// A round soft light: `color` at the middle of the item fading evenly to clear at the edge of the
// circle that fills it (clear beyond). The light is smooth throughout, so its picture is painted at
// a quarter of the window's pixels each way and scaled up on screen; lights of one colour and size
// share it. GUI thread; painted while the scene graph syncs. Nothing fails: a clear colour shows
// nothing.
class GlowSpot : public PaintedImageItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
public:
    explicit GlowSpot(QQuickItem* parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor& colour);

    void paint(QPainter* painter) override;

    // Share of the window's pixels the picture is painted at.
    static constexpr double kResolution = 0.25;

Q_SIGNALS:
    void colorChanged();

protected:
    QString sharedLook() const override { return lookOf({m_color}); }
    double resolution() const override { return kResolution; }

private:
    QColor m_color = Qt::transparent;
};

} // namespace qm
