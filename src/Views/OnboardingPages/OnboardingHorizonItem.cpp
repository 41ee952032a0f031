/*
 * Paints a single layer of a horizon scene, chosen by the layer property. The layers derive their
 * geometry from the same width and height, so items of equal size line up when stacked. New ramp
 * or layer values trigger a repaint, and rampAt() supplies the accent colours at the strength each
 * layer asks for.
 */
#include "OnboardingHorizonItem.h"

#include <QPainter>
#include <QRadialGradient>

#include <algorithm>

namespace qm {

OnboardingHorizonItem::OnboardingHorizonItem(QQuickItem* parent) : PaintedImageItem(parent) {}

void OnboardingHorizonItem::setRamp(const QVariantList& ramp)
{
    if (m_ramp == ramp)
        return;
    m_ramp = ramp;
    update();
    Q_EMIT changed();
}

void OnboardingHorizonItem::setLayer(Layer layer)
{
    if (m_layer == layer)
        return;
    m_layer = layer;
    update();
    Q_EMIT changed();
}

double OnboardingHorizonItem::radius(double width)
{
    // The floor applies below a width of 1000: 800 gives 1400, while 1200 gives 1680.
    return std::max(1.4 * width, 1400.0);
}

QColor OnboardingHorizonItem::rampAt(int i, double alpha) const
{
    QColor c = m_ramp.value(i).value<QColor>();
    c.setAlphaF(float(c.alphaF() * alpha));
    return c;
}

void OnboardingHorizonItem::paint(QPainter* painter)
{
    const double w = width();
    const double h = height();
    if (m_ramp.size() < 7 || w <= 0 || h <= 0)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    const double cx = w / 2;
    const double top = 0.64 * h;
    const double r = radius(w);
    // The centre lies one radius below the apex, usually far outside the item: at 1200 x 800 the
    // apex is at y = 512 and the centre at y = 2192.
    const QPointF centre(cx, top + r);
    switch (m_layer) {
    case Halo:
    case HaloGlow: {
        // An ellipse 1.5 W wide and 0.45 W high round the apex.
        const bool glow = m_layer == HaloGlow;
        painter->save();
        painter->translate(cx, top);
        // A radial gradient is round, so the coordinates are squashed to flatten the gradient and
        // its circle together.
        painter->scale(1, 0.3);
        const double reach = 0.75 * w;
        QRadialGradient halo(QPointF(0, 0), reach);
        halo.setColorAt(0, rampAt(3, glow ? 0.3 : 0.55));
        halo.setColorAt(0.5, rampAt(3, glow ? 0.1 : 0.16));
        halo.setColorAt(1, rampAt(3, 0));
        painter->setPen(Qt::NoPen);
        painter->setBrush(halo);
        painter->drawEllipse(QPointF(0, 0), reach, reach);
        painter->restore();
        break;
    }
    case Planet:
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(6, 5, 11));
        painter->drawEllipse(centre, r, r);
        painter->setBrush(Qt::NoBrush);
        // The stroke is centred on the edge, 8 inside and 8 outside, so it must follow the dark
        // fill, which would cover its inner half.
        painter->setPen(QPen(rampAt(4, 0.35), 16));
        painter->drawEllipse(centre, r, r);
        painter->setPen(QPen(rampAt(6, 0.95), 2.2));
        painter->drawEllipse(centre, r, r);
        break;
    case RimGlow:
        painter->setBrush(Qt::NoBrush);
        // Same stroke as Planet's wide one. With an opaque ramp colour, 0.3 over 0.35 builds up to
        // 1 - 0.7 x 0.65 = 0.545.
        painter->setPen(QPen(rampAt(4, 0.3), 16));
        painter->drawEllipse(centre, r, r);
        break;
    }
}

} // namespace qm

#include "moc_OnboardingHorizonItem.cpp"
