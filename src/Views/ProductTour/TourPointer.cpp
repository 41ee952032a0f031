/*
 * Draws a triangle that fills the item's bounds, its apex at the middle of the side named by the
 * edge string. Each setter ignores an unchanged value; otherwise it stores the value, emits the
 * shared change signal and calls update(). The paint reads the stored edge and colours afresh each
 * time.
 */
#include "TourPointer.h"

#include <QPainter>
#include <QPainterPath>

namespace qm {

TourPointer::TourPointer(QQuickItem* parent)
    : PaintedImageItem(parent)
{
}

void TourPointer::setEdge(const QString& edge)
{
    if (edge == m_edge)
        return;
    m_edge = edge;
    Q_EMIT lookChanged();
    update();
}

void TourPointer::setFill(const QColor& c)
{
    if (c == m_fill)
        return;
    m_fill = c;
    Q_EMIT lookChanged();
    update();
}

void TourPointer::setStroke(const QColor& c)
{
    if (c == m_stroke)
        return;
    m_stroke = c;
    Q_EMIT lookChanged();
    update();
}

void TourPointer::paint(QPainter* painter)
{
    const QRectF r(QPointF(0, 0), size());
    // Each case lists base corner, apex, base corner, so the open polyline at the end leaves the
    // base without a line. For "top" in a 20 by 10 item the points are (0, 10), (10, 0), (20, 10).
    QPolygonF points;
    if (m_edge == QLatin1String("top"))
        points << r.bottomLeft() << QPointF(r.center().x(), r.top()) << r.bottomRight();
    else if (m_edge == QLatin1String("bottom"))
        points << r.topLeft() << QPointF(r.center().x(), r.bottom()) << r.topRight();
    else if (m_edge == QLatin1String("leading"))
        points << r.topRight() << QPointF(r.left(), r.center().y()) << r.bottomRight();
    else if (m_edge == QLatin1String("trailing"))
        points << r.topLeft() << QPointF(r.right(), r.center().y()) << r.bottomLeft();
    else
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addPolygon(points);
    path.closeSubpath();
    painter->fillPath(path, m_fill);
    // The outline on the two slanted sides only: the base lies inside the card.
    QPen pen(m_stroke, 1);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    painter->setPen(pen);
    painter->drawPolyline(points);
}

} // namespace qm

#include "moc_TourPointer.cpp"
