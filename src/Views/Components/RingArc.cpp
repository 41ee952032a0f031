/*
 * Strokes the full track circle first and the arc over it, both on one rectangle around the item's
 * centre, and draws nothing when the radius or the line width comes out at zero or less.
 */
#include "RingArc.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace qm {

RingArc::RingArc(QQuickItem* parent)
    : PaintedImageItem(parent)
{
    setAntialiasing(true);
}

QString RingArc::sharedLook() const
{
    return lookOf({m_start, m_span, m_color, m_track, m_lineWidth, m_radius, m_roundCap});
}

void RingArc::paint(QPainter* painter)
{
    const QPointF centre(width() / 2, height() / 2);
    // Without a set radius, a 40 by 40 item with a line of 4 gets 20 - 2 = 18, so the stroke's
    // outer edge just touches the item's sides.
    const double r = m_radius > 0 ? m_radius : std::min(width(), height()) / 2 - m_lineWidth / 2;
    if (r <= 0 || m_lineWidth <= 0)
        return;
    const QRectF circle(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setBrush(Qt::NoBrush);
    if (m_track.alpha() > 0) {
        painter->setPen(QPen(m_track, m_lineWidth, Qt::SolidLine, Qt::FlatCap));
        painter->drawEllipse(circle);
    }
    const double span = std::isnan(m_span) ? 0.0 : std::clamp(m_span, 0.0, 1.0);
    if (span <= 0 || m_color.alpha() == 0)
        return;
    // QPainter's angles run counter-clockwise from three o'clock in sixteenths of a degree.
    const auto sixteenths = [](double turns) { return int(std::lround(turns * 360 * 16)); };
    painter->setPen(QPen(m_color, m_lineWidth, Qt::SolidLine, m_roundCap ? Qt::RoundCap : Qt::FlatCap));
    // The negative span turns the arc clockwise: start 0.25 and span 0.5 give 0 and -2880, from
    // three o'clock through six to nine.
    painter->drawArc(circle, sixteenths(0.25 - m_start), -sixteenths(span));
}

} // namespace qm

#include "moc_RingArc.cpp"
