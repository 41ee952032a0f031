/*
 * Paints the dial back to front in one call: dome, sweep, ticks, rays, hand, horizon and hub, so
 * later parts cover earlier ones. Angles are in radians, from pi at the left end of the horizon
 * over the top to 0 at the right. Lengths are shares of the radius, so the dial scales with its
 * layout. The clamped morph and strength feed the steps, and the blurred glows are left out when
 * the light is solid.
 */
#include "SunPathPainter.h"

#include "CardArtPaint.h"
#include "Core/Settings/AccentColors.h"
#include "TilePainting.h"

#include <QConicalGradient>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qm::SunPathPainter {

using namespace CardArtPaint;

namespace {

QPen sunPathPen(const QBrush& brush, double width, Qt::PenCapStyle cap)
{
    return QPen(brush, width, Qt::SolidLine, cap, Qt::RoundJoin);
}

// Leaves its pen set on the painter; the save and restore in draw() undo that for the caller.
void sunPathStroke(QPainter& p, const SunPath::Layout& d, double angle, double from, double to, const QPen& pen)
{
    p.setPen(pen);
    p.drawLine(SunPath::polar(d, angle, from), SunPath::polar(d, angle, to));
}

// The dome's arc from the left end of the horizon over the top to the right end.
QPainterPath sunPathDome(const SunPath::Layout& d, bool closed)
{
    const QRectF circle(d.centre.x() - d.radius, d.centre.y() - d.radius, 2 * d.radius, 2 * d.radius);
    QPainterPath path(SunPath::polar(d, std::numbers::pi, d.radius));
    // Qt takes degrees counted counter-clockwise, so -180 runs clockwise over the top. The path
    // already starts where the arc begins, so no joining line appears.
    path.arcTo(circle, 180, -180);
    if (closed)
        path.closeSubpath();
    return path;
}

} // namespace

void draw(QPainter& p, QSizeF canvas, const SunPath::Layout& d, std::optional<int> hour,
          const std::optional<QList<double>>& hours, double morph, double strength, const ElementStyle& style)
{
    if (d.empty() || d.radius < 2)
        return;
    const DashboardLight& l = style.light;
    const double m = unit(morph), s = unit(strength), R = d.radius;
    const QPointF C = d.centre;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);

    // 1-3. Dome, its glow and its rim.
    const QPainterPath dome = sunPathDome(d, true), arc = sunPathDome(d, false);
    p.fillPath(dome, radial(C, R, {{0, tone(l, l.atmosphere, 0.1 * s)}, {1, black(0.2 * s)}}));
    if (!l.solid)
        TilePainting::blurred(p, canvas, 6, [&](QPainter& q) {
            q.strokePath(arc, sunPathPen(tone(l, l.halo, 0.35 * s), 4, Qt::FlatCap));
        });
    p.strokePath(arc, sunPathPen(tone(l, l.lit, 0.55 * s), 1.2, Qt::FlatCap));

    // 4. The sweep from the start of the day to the busiest hour, brightening over its last stretch.
    const double A = hour ? SunPath::hourAngle(*hour, m) : 0;
    if (hour) {
        // The sweep as a share of a full circle, because the conical gradient spans 360 degrees. A
        // hand pointing straight up (A = pi/2) gives 0.25, one at the right end 0.5.
        const double f = (std::numbers::pi - A) / (2 * std::numbers::pi);
        const double r = 0.97 * R;
        QPainterPath sector(C);
        sector.lineTo(SunPath::polar(d, std::numbers::pi, r));
        sector.arcTo(QRectF(C.x() - r, C.y() - r, 2 * r, 2 * r), 180, -(std::numbers::pi - A) * 180 / std::numbers::pi);
        sector.closeSubpath();
        // Qt's conical gradient runs counter-clockwise from its angle; the dial's sweep runs
        // clockwise over the top from the left end, so the stops are laid out mirrored.
        QConicalGradient sweep(C, 180);
        // The light builds up over the last 0.22 of a circle, about 79 degrees. With f = 0.25 it
        // stays clear up to 0.03 and passes its middle stop at 0.14.
        const double dark = std::max(f - 0.22, 0.0);
        // Mirrors a clockwise share into the gradient's direction: 0.25 becomes 0.75, which from
        // 180 degrees counter-clockwise is again the top.
        const auto at = [](double share) { return std::clamp(1.0 - share, 0.0, 1.0); };
        sweep.setColorAt(at(0), tone(l, l.halo, 0));
        sweep.setColorAt(at(dark), tone(l, l.halo, 0));
        sweep.setColorAt(at((dark + f) / 2), tone(l, l.halo, 0.1 * s));
        sweep.setColorAt(at(f), tone(l, l.lit, 0.55 * s));
        // A clear stop just past the hand ends the light sharply instead of letting it fade on
        // beyond the sector's edge.
        sweep.setColorAt(at(std::min(f + 0.0001, 1.0)), tone(l, l.halo, 0));
        p.fillPath(sector, sweep);
    }

    // 5. Hour ticks (they stay put); odd hours fade out on the 12-hour face.
    for (int i = 1; i <= 23; ++i) {
        // Hours 6, 12 and 18 fall on the quarter ticks drawn below.
        if (i % 6 == 0)
            continue;
        const double a = 0.42 * s * (i % 2 == 1 ? 1 - m : 1);
        sunPathStroke(p, d, std::numbers::pi - i / 24.0 * std::numbers::pi, 0.935 * R, 0.97 * R,
                      sunPathPen(white(a), 1, Qt::FlatCap));
    }
    // 6. Quarter ticks.
    const double q = std::min(0.95 * s, 1.0);
    // On a solid light the tick's strength is mixed into the plate's colour instead of being given
    // as opacity.
    const QColor quarter = l.solid ? plain(AccentColors::mix(l.plate, l.core.hex, q)) : plain(l.core.hex, q);
    for (int k = 0; k <= 4; ++k)
        sunPathStroke(p, d, std::numbers::pi - k * std::numbers::pi / 4, 0.86 * R, 0.97 * R, sunPathPen(quarter, 2.2, Qt::FlatCap));

    // 7. Activity rays.
    double largest = 1;
    if (hours)
        for (double c : *hours)
            largest = std::max(largest, c == c ? c : 0.0);
    for (int i = 0; i < 24; ++i) {
        const double count = hours && i < hours->size() ? std::max(hours->at(i) == hours->at(i) ? hours->at(i) : 0.0, 0.0) : 0.0;
        // The square root lifts quiet hours: 25 against a largest of 100 gives v = 0.5, a ray out
        // to 0.79 R at 0.65 of the strength.
        const double v = hours ? std::sqrt(count / largest) : 0;
        const double angle = SunPath::rayAngle(i, m);
        // The faint base ray is drawn for all 24 hours, with or without counts.
        sunPathStroke(p, d, angle, 0.7 * R, (0.74 + 0.1 * v) * R, sunPathPen(white(0.1 * s), 1.6 - 0.3 * m, Qt::RoundCap));
        if (v <= 0.02)
            continue;
        const double a = s * (0.3 + 0.7 * v), outer = (0.72 + 0.14 * v) * R;
        if (hour && *hour == i) {
            if (!l.solid)
                TilePainting::blurred(p, canvas, 4, [&](QPainter& g) {
                    sunPathStroke(g, d, angle, 0.7 * R, outer, sunPathPen(tone(l, l.halo, 0.8 * s), 4, Qt::RoundCap));
                });
            sunPathStroke(p, d, angle, 0.7 * R, outer, sunPathPen(tone(l, l.core, a), 2.2, Qt::RoundCap));
        } else {
            sunPathStroke(p, d, angle, 0.7 * R, outer, sunPathPen(tone(l, v > 0.8 ? l.core : l.lit, a), 1.8 - 0.4 * m, Qt::RoundCap));
        }
    }

    // 8. The hand, clipped above the horizon.
    if (hour) {
        p.save();
        // The hand's tail lies opposite its tip, below the centre; the clip cuts it half a point
        // under the horizon line. The inner save and restore keep the clip off the horizon bar and
        // the hub.
        p.setClipRect(QRectF(d.box.left() - 10, 0, d.box.width() + 20, C.y() + 0.5));
        const double back = A + std::numbers::pi;
        const QPointF tip = SunPath::polar(d, A, 0.62 * R);
        const QPointF side = SunPath::polar(d, A, 0.124 * R);
        // A step at right angles to the hand, in screen coordinates where y grows downwards; the
        // kite is 0.085 R wide at its broadest.
        const QPointF across(-std::sin(A) * 0.0425 * R, -std::cos(A) * 0.0425 * R);
        QPainterPath kite(tip);
        kite.lineTo(side + across);
        kite.lineTo(SunPath::polar(d, back, 0.1 * R));
        kite.lineTo(side - across);
        kite.closeSubpath();
        p.fillPath(kite, white(0.06 * s));
        p.strokePath(kite, sunPathPen(white(0.92 * s), 1.1, Qt::RoundCap));
        const QPointF from = SunPath::polar(d, back, 0.14 * R), to = SunPath::polar(d, A, 0.93 * R);
        if (!l.solid)
            TilePainting::blurred(p, canvas, 4, [&](QPainter& g) {
                g.setPen(sunPathPen(tone(l, l.halo, 0.7 * s), 4, Qt::RoundCap));
                g.drawLine(from, to);
            });
        p.setPen(sunPathPen(linear(C, to, {{0, tone(l, l.lit, s)}, {1, tone(l, l.core, s)}}), 1.7, Qt::RoundCap));
        p.drawLine(from, to);
        p.restore();
    }

    // 9-10. Horizon and hub.
    p.fillRect(QRectF(d.box.left() - 6, C.y(), d.box.width() + 12, 1), white(0.12 * (0.5 * s + 0.5)));
    p.setBrush(black(0.55 * s));
    p.setPen(sunPathPen(tone(l, l.core, s), 1.4, Qt::FlatCap));
    p.drawEllipse(C, 4.5, 4.5);
    p.restore();
}

} // namespace qm::SunPathPainter
