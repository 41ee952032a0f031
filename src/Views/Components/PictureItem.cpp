/*
 * Paints one image centred in the item and clipped to rounded corners, either fitted inside it or
 * filling it; each setter stores its value, signals the change and asks for a repaint.
 */
#include "PictureItem.h"

#include <QPainter>
#include <QPainterPath>

namespace qm {

PictureItem::PictureItem(QQuickItem* parent)
    : PaintedImageItem(parent)
{
    setAntialiasing(true);
}

void PictureItem::setImage(const QImage& image)
{
    // Not compared with the old picture, so each call signals and repaints.
    m_image = image;
    // Its natural size in points, so that a badge or a cover can be shown at its own size.
    setImplicitSize(image.width() / image.devicePixelRatio(), image.height() / image.devicePixelRatio());
    Q_EMIT imageChanged();
    update();
}

void PictureItem::setRadius(qreal radius)
{
    if (qFuzzyCompare(radius, m_radius))
        return;
    m_radius = radius;
    Q_EMIT radiusChanged();
    update();
}

void PictureItem::setFill(bool fill)
{
    if (fill == m_fill)
        return;
    m_fill = fill;
    Q_EMIT fillChanged();
    update();
}

void PictureItem::paint(QPainter* painter)
{
    if (m_image.isNull())
        return;
    const QRectF bounds(0, 0, width(), height());
    QPainterPath clip;
    clip.addRoundedRect(bounds, m_radius, m_radius);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setClipPath(clip);
    // A 200 by 100 picture in a 100 by 100 item becomes 100 by 50 when fitted and stays 200 by 100
    // when filling, where the clip cuts 50 from each side. The clip follows the item's corners, so
    // a fitted picture that does not reach them keeps square ones.
    const QSizeF size = QSizeF(m_image.size()).scaled(bounds.size(), m_fill ? Qt::KeepAspectRatioByExpanding
                                                                           : Qt::KeepAspectRatio);
    painter->drawImage(QRectF(bounds.center() - QPointF(size.width() / 2, size.height() / 2), size), m_image);
}

} // namespace qm

#include "moc_PictureItem.cpp"
