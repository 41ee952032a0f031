#pragma once

// One frame of the ripple a duplicate group plays when it opens: a soft glow at the opening point, a
// main ring of light that grows outward and wobbles a little, a fainter echo ring that starts later,
// and a short bright flash at the very start. Every layer is a filled circle on the origin shaded by
// a radial gradient in the accent's ambience colours, drawn additively (overlapping light
// brightens). No state: the same arguments give the same frame. Any thread; never fails (a progress
// outside (0, 1) draws nothing).

#include <QColor>
#include <QList>
#include <QPointF>

class QPainter;

namespace qm {

// The colours of one frame: ambience ramp entries 5, 4, 3 and 2 (clamped to the ramp), and a
// strength that scales every opacity.
struct RevealPalette {
    QColor lightest, light, mid, deep;
    double strength = 1.0;

    // From a ramp of colours, dark to light.
    static RevealPalette fromRamp(const QList<QColor>& ramp);
    // The current accent at the current colour intensity.
    static RevealPalette current();
};

struct RevealLayer {
    enum class Kind { glow, ring, echo, flash };
    struct Stop {
        double location = 0;
        QColor colour;   // alpha carries the stop's opacity
    };
    Kind kind = Kind::glow;
    double radius = 0;
    double scaleX = 1, scaleY = 1;   // the rings' wobble about the origin
    QList<Stop> stops;
};

namespace DuplicateRevealField {

// The layers of the frame at `progress`, in drawing order; layers too faint to see are left out.
QList<RevealLayer> layers(double reach, double progress, const RevealPalette& palette);
// Draws them on `painter` centred on `origin`, additively.
void draw(QPainter& painter, QPointF origin, double reach, double progress, const RevealPalette& palette);

} // namespace DuplicateRevealField

} // namespace qm
