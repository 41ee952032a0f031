#pragma once

// The tour's drawn arrow: a black arrow with a thin white outline and a soft shadow, its tip at the
// item's `tip` point (the item leaves room round the arrow for the shadow). The arrow itself is
// 14 x 21 points; `shape()` is its outline in any frame. Painted, so it shows under the software
// renderer. Takes no clicks and is not read aloud (the stage sets both). GUI thread; nothing fails.

#include "Theme/PaintedImageItem.h"

#include <QColor>
#include <QPainterPath>
#include <QtQml/qqmlregistration.h>

namespace qm {

class TourCursor : public PaintedImageItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor fill MEMBER m_fill WRITE setFill NOTIFY lookChanged)
    Q_PROPERTY(QColor stroke MEMBER m_stroke WRITE setStroke NOTIFY lookChanged)
    Q_PROPERTY(QColor shadow MEMBER m_shadow WRITE setShadow NOTIFY lookChanged)
    // Where the tip is in the item (the margin left for the shadow).
    Q_PROPERTY(QPointF tip READ tip CONSTANT)

public:
    static constexpr double arrowWidth = 14;
    static constexpr double arrowHeight = 21;
    static constexpr double margin = 6;

    explicit TourCursor(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

    // The arrow's outline fitted to `frame`, its tip at the frame's top left.
    static QPainterPath shape(const QRectF& frame);
    static QPointF tip() { return {margin, margin}; }

    void setFill(const QColor& c);
    void setStroke(const QColor& c);
    void setShadow(const QColor& c);

Q_SIGNALS:
    void lookChanged();

private:
    QColor m_fill = Qt::black;
    QColor m_stroke = Qt::white;
    QColor m_shadow = QColor(0, 0, 0, 128);
};

} // namespace qm
