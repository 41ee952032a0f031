#pragma once

#include <QImage>
#include <QSizeF>

namespace qm {

// What the thumbnail cache hands to views: a picture and whether it is a file icon. `pointSize` is the
// square the picture was made for, in points (side × side); the image's own pixels keep the file's
// proportions and fit inside that square at the render scale (its devicePixelRatio), so views draw it
// aspect-fit into `pointSize`. A plain value; safe to copy between threads.
struct Artwork {
    QImage image;
    bool isIcon = false;
    QSizeF pointSize;
};

} // namespace qm
