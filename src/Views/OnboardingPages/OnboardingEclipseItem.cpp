/*
 * Paints one of two centred figures, dashed rings or a shaded disc, as the rings flag tells
 * paint(). A setter given a new value stores it, asks for a repaint and emits the shared signal;
 * an equal value does nothing. Colours come through rampAt(), which is asked for entries 3, 4 and
 * 6, hence the seven-entry minimum in paint().
 */
#include "OnboardingEclipseItem.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace qm {

OnboardingEclipseItem::OnboardingEclipseItem(QQuickItem* parent) : PaintedImageItem(parent) {}

void OnboardingEclipseItem::setRamp(const QVariantList& ramp)
{
    if (m_ramp == ramp)
        return;
    m_ramp = ramp;
    update();
    Q_EMIT changed();
}

void OnboardingEclipseItem::setRings(bool rings)
{
    if (m_rings == rings)
        return;
    m_rings = rings;
    update();
    Q_EMIT changed();
}

void OnboardingEclipseItem::setDisc(double disc)
{
    if (m_disc == disc)
        return;
    m_disc = disc;
    update();
    Q_EMIT changed();
}

// The factor scales the entry's own alpha instead of replacing it: an entry at 0.5 asked for at
// 0.22 comes out at 0.11.
QColor OnboardingEclipseItem::rampAt(int i, double alpha) const
{
    QColor c = m_ramp.value(i).value<QColor>();
    c.setAlphaF(float(c.alphaF() * alpha));
    return c;
}

void OnboardingEclipseItem::paint(QPainter* painter)
{
    if (m_ramp.size() < 7 || width() <= 0 || height() <= 0)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    if (m_rings)
        paintRings(painter);
    else
        paintEclipse(painter);
}

void OnboardingEclipseItem::paintRings(QPainter* painter)
{
    const double side = std::min(width(), height());
    const QPointF c(width() / 2, height() / 2);
    const auto ring = [&](double across, double on, double off, double alpha) {
        QPen pen(rampAt(4, alpha), 1, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setDashPattern({on, off});
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        const double r = across / 2 - 0.5;   // the line inside the bounds
        painter->drawEllipse(c, r, r);
    };
    ring(side, 4, 6, 0.22);
    ring(0.82 * side, 3, 7, 0.12);
}

void OnboardingEclipseItem::paintEclipse(QPainter* painter)
{
    // Zero (the default) or a negative diameter falls back to a share of the shorter side: a 200 x
    // 300 item gets 148.
    const double d = m_disc > 0 ? m_disc : 0.74 * std::min(width(), height());
    const QPointF c(width() / 2, height() / 2);
    const double r = d / 2;

    // Halo: the accent circle, blurred by 0.22 d, as a radial fall-off around the disc's edge.
    const double blur = 0.22 * d;
    QRadialGradient halo(c, r + blur);
    // Stops are fractions of the halo's radius. With d = 100 that radius is 72: full strength
    // holds to 28 / 72 = 0.39, the disc's edge falls at 0.69 and the 0.3 stop lies midway, at
    // 0.54.
    const double inner = std::max(0.0, (r - blur) / (r + blur));
    halo.setColorAt(0, rampAt(3, 0.45));
    halo.setColorAt(inner, rampAt(3, 0.45));
    halo.setColorAt((r / (r + blur) + inner) / 2, rampAt(3, 0.3));
    halo.setColorAt(1, rampAt(3, 0));
    painter->setPen(Qt::NoPen);
    painter->setBrush(halo);
    painter->drawEllipse(c, r + blur, r + blur);

    // Disc.
    painter->setBrush(QColor(3, 2, 10));
    painter->drawEllipse(c, r, r);

    // Corona: a soft accent band inside the rim, shown toward the trailing side only.
    QRadialGradient band(c, r);
    const double width = 0.16 * d + 0.1 * d;
    band.setColorAt(0, rampAt(3, 0));
    band.setColorAt(std::max(0.0, 1 - width / r), rampAt(3, 0));
    // With d = 100 the band is clear out to 24 from the centre, strongest at 42 and a little
    // weaker at the edge, 50.
    band.setColorAt(1 - 0.08 * d / r, rampAt(3, 0.85));
    band.setColorAt(1, rampAt(3, 0.6));
    const QRectF box(c.x() - r, c.y() - r, d, d);
    // The band needs an image of its own, because masking it on the main painter would erase the
    // halo and disc as well. The two extra pixels leave a margin of one on each side.
    QImage corona(QSize(int(std::ceil(d)) + 2, int(std::ceil(d)) + 2), QImage::Format_ARGB32_Premultiplied);
    corona.fill(Qt::transparent);
    {
        QPainter p(&corona);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(-box.topLeft() + QPointF(1, 1));
        p.setPen(Qt::NoPen);
        p.setBrush(band);
        p.drawEllipse(c, r, r);
        // DestinationIn multiplies what is already drawn by the mask's alpha, so the mask's colour
        // has no effect.
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        QLinearGradient mask(box.left(), 0, box.right(), 0);
        mask.setColorAt(0, Qt::transparent);
        mask.setColorAt(1, Qt::black);
        p.fillRect(box, mask);
    }
    painter->drawImage(box.topLeft() - QPointF(1, 1), corona);

    // Rim.
    QLinearGradient rim(box.left(), 0, box.right(), 0);
    rim.setColorAt(0, rampAt(6, 0));
    rim.setColorAt(1, rampAt(6, 1));
    painter->setPen(QPen(QBrush(rim), 2.2));
    painter->setBrush(Qt::NoBrush);
    // Half the pen's width comes off the radius, so the stroke's outer edge meets the disc's edge.
    painter->drawEllipse(c, r - 1.1, r - 1.1);
}

} // namespace qm

#include "moc_OnboardingEclipseItem.cpp"
