#pragma once

#include "Theme/PaintedImageItem.h"

#include <QPointF>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace qm {

// The pointer's sheen on a first-run glass panel: a soft light centred where the pointer is
// (`hover`, in the item's points) filling the panel's rounded shape (`radius`), ramp[4] at 0.2 and
// ramp[3] at 0.06 fading out over 230 points, and a rim light along the inside of the edge, ramp[6]
// at 0.95 fading to nothing over 170 points. Drawn over the panel with normal blending (the software
// renderer has no additive blending), so it is a little softer than an added light. GUI thread.
class StageSheen : public PaintedImageItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QPointF hover MEMBER m_hover WRITE setHover NOTIFY sheenChanged)
    Q_PROPERTY(double radius MEMBER m_radius WRITE setRadius NOTIFY sheenChanged)
    Q_PROPERTY(QVariantList ramp MEMBER m_ramp WRITE setRamp NOTIFY sheenChanged)
public:
    explicit StageSheen(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;
    void setHover(const QPointF& v);
    void setRadius(double v);
    void setRamp(const QVariantList& v);

Q_SIGNALS:
    void sheenChanged();

private:
    QPointF m_hover;
    double m_radius = 0;
    QVariantList m_ramp;
};

} // namespace qm
