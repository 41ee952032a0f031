#pragma once

#include "ThumbSource.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>

namespace qm {

// The picture of a drag of files, drawn once per drag into an image that becomes the drag's pixmap:
// the grabbed item's thumbnail (a preview already in memory, else its icon), its name shortened in the
// middle to at most 190 points, and for two files or more a capsule with their count, on a floating
// card with its own shadow. The pointer sits over the thumbnail: `hotSpot` is where, in points.
// Any thread that may use QPainter on images; pure drawing, no failure.
struct DragBadge {
    struct Colours {
        QColor floating{0x2A, 0x2A, 0x2E};
        QColor text{0xF5, 0xF5, 0xF7};
        QColor edge{255, 255, 255, 36};
        QList<QColor> accent{QColor(0x8A, 0x66, 0xFF)}; // the accent fill, leading to trailing
        QColor onAccent{Qt::white};
    };

    static constexpr qreal kSide = 26;
    static constexpr qreal kMaxNameWidth = 190;
    static constexpr qreal kOuterPadding = 11;

    // The pointer's place in the picture: 23 points from its left edge, 30 from its top.
    static QPoint hotSpot() { return {23, 30}; }

    // The badge of `name` and `artwork` for a drag of `count` files, at `scale` device pixels per point.
    static QImage draw(const QString& name, const Artwork& artwork, int count, const Colours& colours,
                       qreal scale = 1);
    // The count capsule's width for `count` (at least 22 points; wider counts widen it).
    static qreal countWidth(int count);
};

} // namespace qm
