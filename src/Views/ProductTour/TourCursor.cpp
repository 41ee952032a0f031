#include "TourCursor.h"

#include <QPainter>

#include <array>

namespace qm {

TourCursor::TourCursor(QQuickItem* parent)
    : PaintedImageItem(parent)
{
    setImplicitWidth(arrowWidth + 2 * margin);
    setImplicitHeight(arrowHeight + 2 * margin);
}

QPainterPath TourCursor::shape(const QRectF& frame)
{
    // On a 12 x 19 grid: the tip, down the left edge, in to the tail, the tail's two corners, back
    // to where the tail meets the wing, and the wing's end.
    static constexpr std::array<QPointF, 7> grid{
        {{0, 0}, {0, 16}, {3.8, 12.6}, {6.6, 19}, {9.2, 17.8}, {6.5, 11.6}, {11.6, 11.6}}};
    QPainterPath path;
    for (size_t i = 0; i < grid.size(); ++i) {
        const QPointF p(frame.left() + grid[i].x() / 12 * frame.width(), frame.top() + grid[i].y() / 19 * frame.height());
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    path.closeSubpath();
    return path;
}

void TourCursor::setFill(const QColor& c)
{
    if (c == m_fill)
        return;
    m_fill = c;
    Q_EMIT lookChanged();
    update();
}

void TourCursor::setStroke(const QColor& c)
{
    if (c == m_stroke)
        return;
    m_stroke = c;
    Q_EMIT lookChanged();
    update();
}

void TourCursor::setShadow(const QColor& c)
{
    if (c == m_shadow)
        return;
    m_shadow = c;
    Q_EMIT lookChanged();
    update();
}

void TourCursor::paint(QPainter* painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    const QPainterPath arrow = shape(QRectF(tip(), QSizeF(arrowWidth, arrowHeight)));
    // The shadow: the arrow 2 points lower, blurred over about 3 points by rings that fade outwards.
    if (m_shadow.alpha() > 0) {
        const QPainterPath below = arrow.translated(0, 2);
        painter->setBrush(Qt::NoBrush);
        for (int ring = 3; ring >= 1; --ring) {
            QColor c = m_shadow;
            c.setAlphaF(m_shadow.alphaF() * 0.18 * (4 - ring));
            painter->setPen(QPen(c, 2.0 * ring, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter->drawPath(below);
        }
        QColor core = m_shadow;
        core.setAlphaF(m_shadow.alphaF() * 0.8);
        painter->fillPath(below, core);
    }
    painter->fillPath(arrow, m_fill);
    QPen outline(m_stroke, 1.4, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    outline.setMiterLimit(10);
    painter->strokePath(arrow, outline);
}

} // namespace qm

#include "moc_TourCursor.cpp"
