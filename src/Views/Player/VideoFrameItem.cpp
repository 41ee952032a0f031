/*
 * Keeps the latest frame from the sink and asks for a repaint, which turns it into an image and
 * scales it into the item.
 */
#include "VideoFrameItem.h"

#include <QImage>
#include <QPainter>

namespace qm {

VideoFrameItem::VideoFrameItem(QQuickItem* parent)
    : PaintedImageItem(parent), m_sink(new QVideoSink(this))
{
    // Queued when the player hands frames over on its own thread: the latest one wins.
    connect(m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
        m_frame = frame;
        update();
    });
}

QRectF VideoFrameItem::letterbox(QSizeF picture, QSizeF area)
{
    if (picture.isEmpty() || area.isEmpty())
        return {};
    // A 1920 x 1080 picture in a 400 x 400 area becomes 400 x 225 and lies at (0, 87.5).
    const QSizeF fitted = picture.scaled(area, Qt::KeepAspectRatio);
    return {(area.width() - fitted.width()) / 2, (area.height() - fitted.height()) / 2, fitted.width(), fitted.height()};
}

void VideoFrameItem::paint(QPainter* painter)
{
    if (!m_frame.isValid())
        return;
    const QImage picture = m_frame.toImage();
    const QRectF target = letterbox(picture.size(), size());
    // A failed conversion gives a null image; an item without area gives an empty target.
    if (picture.isNull() || target.isEmpty())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(target, picture);
}

} // namespace qm

#include "moc_VideoFrameItem.cpp"
