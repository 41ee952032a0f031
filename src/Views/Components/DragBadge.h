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
// Where the desktop shows no transparency (X11 without a compositing manager) the card is drawn
// `opaque`: the card alone, edge to edge, without the shadow and the clear margin around it, for a
// window cut to the card's rounded shape (`cardShape`).
// Any thread that may use QPainter on images; pure drawing, no failure.
struct DragBadge {
    enum class Ground { floating, opaque };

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

    static constexpr qreal kCardRadius = 9;

    // The pointer's place in the picture: 23 points from its left edge, 30 from its top (on the
    // opaque ground, which has no margin, 12 and 19).
    static QPoint hotSpot(Ground ground = Ground::floating)
    {
        return ground == Ground::floating ? QPoint(23, 30) : QPoint(23 - int(kOuterPadding), 30 - int(kOuterPadding));
    }

    // The badge of `name` and `artwork` for a drag of `count` files, at `scale` device pixels per point.
    static QImage draw(const QString& name, const Artwork& artwork, int count, const Colours& colours,
                       qreal scale = 1, Ground ground = Ground::floating);
    // The count capsule's width for `count` (at least 22 points; wider counts widen it).
    static qreal countWidth(int count);
};

} // namespace qm
