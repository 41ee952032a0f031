#pragma once

// The geometry of the time-of-day card's clock dial: a half dome over a horizon with the hours laid
// along it, on a 24-hour face (00 at the left end, 12 at the top, 24 at the right end) or a 12-hour
// face (12 at both ends), blended by one number, the morph (0: 24-hour face, 1: 12-hour face). Where
// the dial sits in its tile, where the hand and each hour's ray point, and the hour labels with their
// cross-fade. Pure; every input is clamped, so no value draws outside the dial.

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

namespace qm::SunPath {

struct Layout {
    QRectF box;      // the dial's box, in the tile's coordinates
    QPointF centre;  // the dome's centre on the horizon
    double radius = 0;
    bool empty() const { return !(box.width() > 1 && box.height() > 1); }
};

struct Label {
    QString id;
    QString text;
    QPointF at;      // the label's centre, in the tile's coordinates
    double opacity = 0;
};

// The dial box in a tile of W x H: width min((H - 40) * 1.7, W * 0.62), or W * 0.5 when raised (room
// for a line below); height w / 1.7; 16 points from the right edge and 16 (raised: 50) from the bottom.
Layout layout(double W, double H, bool raised);
// The angle (radians, pi at the left end of the horizon, 0 at the right) of an hour on the blended face.
double hourAngle(int hour, double morph);
// The angle of hour i's activity ray: the middle of its hour on the 24-hour face; on the 12-hour face
// the morning and afternoon rays of one clock hour stand side by side.
double rayAngle(int hour, double morph);
// The ten hour labels (both faces' ends and quarters) with their opacity: one face fades out as the
// other fades in, through nothing at morph 0.5; `strength` dims them down to a floor.
QList<Label> labels(const Layout& layout, double morph, double strength);
// A point at `angle` and `radius` around the centre.
QPointF polar(const Layout& layout, double angle, double radius);

} // namespace qm::SunPath
