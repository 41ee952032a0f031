#pragma once

// A film's picture drawn by the processor: a player given this item as its video output (it answers
// `videoSink()`, as Qt's VideoOutput does) draws into the item's own sink, and each new frame is
// painted whole, letterboxed in the item (aspect kept, centred). Used in windows drawn by Qt Quick's
// software renderer, which cannot run the shaders of Qt's VideoOutput (there the film stays black).
// Frames may arrive on the player's own thread; the item keeps the latest and paints it on the
// main thread's next frame. A frame that cannot be turned into a picture leaves the item blank.

#include "Theme/PaintedImageItem.h"
#include <QVideoFrame>
#include <QVideoSink>
#include <QtQml/qqmlregistration.h>

namespace qm {

class VideoFrameItem : public PaintedImageItem {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit VideoFrameItem(QQuickItem* parent = nullptr);

    Q_INVOKABLE QVideoSink* videoSink() const { return m_sink; }
    void paint(QPainter* painter) override;

    // Where a picture of `picture` lies in `area`: as large as fits with its aspect kept, centred.
    static QRectF letterbox(QSizeF picture, QSizeF area);

private:
    QVideoSink* m_sink;
    QVideoFrame m_frame;
};

} // namespace qm
