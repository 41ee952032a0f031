#pragma once

// One layer of the ready page's horizon, painted with QPainter once per size and colours: the top
// of a huge dark planet (radius max(1.4 W, 1400)) whose highest point stands at 64 % of the item's
// height, under a flat halo of the accent. The layers stack as `Halo`, `HaloGlow`, `Planet`,
// `RimGlow`; the page fades the glow layers in with the scroll and moves all four down as the
// planet sets, so scrolling repaints nothing. `ramp` is the stage's seven accent colours. GUI
// thread; a ramp cut short paints nothing.

#include "Theme/PaintedImageItem.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace qm {

class OnboardingHorizonItem : public PaintedImageItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList ramp READ ramp WRITE setRamp NOTIFY changed)
    Q_PROPERTY(Layer part READ layer WRITE setLayer NOTIFY changed)   // "layer" is every item's own
public:
    enum Layer { Halo, HaloGlow, Planet, RimGlow };
    Q_ENUM(Layer)
    explicit OnboardingHorizonItem(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

    QVariantList ramp() const { return m_ramp; }
    void setRamp(const QVariantList& ramp);
    Layer layer() const { return m_layer; }
    void setLayer(Layer layer);
    // The planet's radius on a stage `width` wide.
    static double radius(double width);

Q_SIGNALS:
    void changed();

private:
    QColor rampAt(int i, double alpha) const;
    QVariantList m_ramp;
    Layer m_layer = Halo;
};

} // namespace qm
