/*
 * Paints a full-size dim layer, cuts up to two rounded holes out of it and draws a glowing ring
 * round each. Cut and ring take their rectangle from the same scaling helper and cap the corner
 * alike, so they stay aligned while scale and opacity change.
 */
#include "TourScrim.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace qm {

TourScrim::TourScrim(QQuickItem* parent)
    : PaintedImageItem(parent)
{
}

QRectF TourScrim::scaled(const QRectF& r) const
{
    const QPointF c = r.center();
    const QSizeF s = r.size() * m_scale;
    return QRectF(c.x() - s.width() / 2, c.y() - s.height() / 2, s.width(), s.height());
}

void TourScrim::paintRing(QPainter* painter, const QRectF& r, double radius) const
{
    if (m_opacity <= 0.01)
        return;
    const QRectF ring = scaled(r);
    // The radius scales with the rectangle but stops at half the shorter side: 16 at scale 1
    // becomes 6 on a ring 40 by 12.
    const double corner = std::min(radius * m_scale, std::min(ring.width(), ring.height()) / 2);
    painter->setBrush(Qt::NoBrush);
    // The glow: widening strokes that fade outwards, drawn outside the ring.
    if (m_glow.isValid()) {
        for (int i = 4; i >= 1; --i) {
            QColor g = m_glow;
            // A stroke 2i wide on a rectangle grown by i keeps its inner edge on the ring's border
            // and reaches 2i outwards. The factor rises from 0.055 at i = 4 to 0.22 at i = 1.
            g.setAlphaF(m_glow.alphaF() * m_opacity * 0.22 * (5 - i) / 4.0);
            painter->setPen(QPen(g, 2.0 * i));
            painter->drawRoundedRect(ring.adjusted(-i, -i, i, i), corner + i, corner + i);
        }
    }
    QColor line = m_ring.isValid() ? m_ring : QColor(Qt::white);
    line.setAlphaF(line.alphaF() * 0.85 * m_opacity);
    painter->setPen(QPen(line, 1.5));
    // Inset by half the pen width, so the line's outer edge meets the hole's border.
    painter->drawRoundedRect(ring.adjusted(0.75, 0.75, -0.75, -0.75), std::max(0.0, corner - 0.75),
                             std::max(0.0, corner - 0.75));
}

void TourScrim::paint(QPainter* painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillRect(QRectF(QPointF(0, 0), size()), m_dim);
    const auto cut = [&](const QRectF& r, double radius) {
        const QRectF hole = scaled(r);
        const double corner = std::min(radius * m_scale, std::min(hole.width(), hole.height()) / 2);
        painter->setCompositionMode(QPainter::CompositionMode_DestinationOut);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(0, 0, 0, int(std::clamp(m_opacity, 0.0, 1.0) * 255)));
        painter->drawRoundedRect(hole, corner, corner);
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    };
    if (m_hasHole)
        cut(m_hole, m_holeRadius);
    if (m_hasChips)
        cut(m_chips, m_chipsRadius);
    // Rings come after both cuts, since a later cut would erase any ring it overlapped.
    if (m_hasHole)
        paintRing(painter, m_hole, m_holeRadius);
    if (m_hasChips)
        paintRing(painter, m_chips, m_chipsRadius);
}

} // namespace qm

#include "moc_TourScrim.cpp"
