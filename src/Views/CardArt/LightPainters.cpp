/*
 * Paints the light effects of the cards (glows, beams, grids, a crescent, a timeline, a horizon,
 * discs and orbs) into a caller's painter. The functions share no state: each rejects unusable
 * sizes or counts, passes its strength through a limit and stacks translucent layers from back to
 * front. Positions and counts that need calculation come largely from ArtMeasures, while the
 * drawing stays here. Larger effects reuse smaller ones: ageBeams repeats beam, orbChain repeats
 * orb, disc lays a horizon over itself, and ageGlow and horizon share the two rim-line helpers. A
 * solid palette replaces most soft gradients and blurs with flat fills, or skips the effect.
 */
#include "LightPainters.h"

#include "CardArtPaint.h"
#include "Core/CardArt/ArtMeasures.h"
#include "Core/Settings/AccentColors.h"
#include "Core/Tiles/ElementGeometry.h"
#include "TilePainting.h"

#include <QFont>
#include <QFontMetricsF>

#include <cmath>

namespace qm::LightPainters {

using namespace CardArtPaint;

namespace {

// Sets cap, join and miter limit explicitly because a QPen otherwise uses square caps, bevel joins
// and a miter limit of 2, which would lengthen line ends and cut off corners.
QPen lightPen(const QBrush& brush, double width, Qt::PenCapStyle cap = Qt::FlatCap)
{
    QPen pen(brush, width, Qt::SolidLine, cap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    return pen;
}

// A glowing horizon line: the band of a solid palette or the blurred stroke of an ordinary one, then
// the lit line itself (age glow and horizon share it).
void lightRimLine(QPainter& p, QSizeF size, const QPainterPath& rim, double glow, const DashboardLight& l, double solidGlow)
{
    // The two looks need separate alphas: the solid band is 5 wide and unblurred, while the soft
    // stroke is 10 wide and spread by the blur.
    if (l.solid)
        p.strokePath(rim, lightPen(tone(l, l.halo, solidGlow), 5));
    else
        TilePainting::blurred(p, size, 6, [&](QPainter& q) { q.strokePath(rim, lightPen(tone(l, l.halo, glow), 10)); });
}

// The gradient runs across the canvas width, not the path's own extent, so the line is brightest
// at the middle of the canvas and falls to 55% of `a` at both sides.
void lightLitLine(QPainter& p, QSizeF size, const QPainterPath& rim, const DashboardLight& l, double a)
{
    p.strokePath(rim, lightPen(even({0, 0}, {size.width(), 0}, {tone(l, l.lit, 0.55 * a), tone(l, l.core, a), tone(l, l.lit, 0.55 * a)}), 1.5));
}

QFont lightLabelFont(double points) // points of the layout, as pixels at scale 1
{
    QFont font;
    // Pixel sizes are whole numbers in QFont, so 9.5 becomes 10.
    font.setPixelSize(qRound(points));
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

// Draws a glow rising from the bottom edge, higher and brighter as `fresh` grows. For H = 200 and
// fresh = 0.5, g is 0.375, so the first wash is 75 high and the last one 60. A negative `fresh`
// keeps the minimum height of 15%, and values above 1 add no height.
void ageGlow(QPainter& p, QSizeF size, double fresh, double strength, bool bright, const ElementStyle& style)
{
    const double W = size.width(), H = size.height();
    if (!(W > 1 && H > 1))
        return;
    const DashboardLight& l = style.light;
    // NaN is the one value not equal to itself; replacing it with 0 here keeps it out of all the
    // sums below.
    if (!(fresh == fresh))
        fresh = 0;
    const double s = unit(strength);
    const double g = fresh >= 0 ? 0.15 + 0.45 * std::min(fresh, 1.0) : 0.15;
    const double lift = unit(0.35 + 0.65 * fresh);
    // B is at least 1, so neither the rectangle nor its gradient collapses on a very low canvas.
    const double h = H * g, B = std::max(h, 1.0);
    // The line runs 2 units past each side, which puts its ends out of view. It sits on the bottom
    // edge itself, so only its upper half falls inside the canvas.
    const QPainterPath line = polyline({{-2, H}, {W + 2, H}});
    if (l.solid)
        p.fillRect(QRectF(0, H - B, W, B), tone(l, l.ember, 0.3 * s));
    else
        p.fillRect(QRectF(0, H - B, W, B), linear({0, H}, {0, H - B}, {{0, tone(l, l.atmosphere, 0.22 * s + 0.1 * lift * s)}, {1, tone(l, l.atmosphere, 0)}}));
    lightRimLine(p, size, line, 0.35 * lift * s, l, 0.5 * lift * s);
    lightLitLine(p, size, line, l, lift * s);
    const double v = std::min(0.8 * h, H);
    // `fresh` has no upper limit here, so the alpha is capped at 0.9. With strength 1, fresh = 2
    // and `bright` set, the product would be 1.08.
    const double a = unit(std::min(s * (0.5 + 0.5 * fresh) * (bright ? 0.72 : 0.6), 0.9));
    p.fillRect(QRectF(0, H - v, W, v), linear({0, H}, {0, H - v}, {{0, tone(l, l.halo, a)}, {1, tone(l, l.halo, 0)}}));
}

void ageBeams(QPainter& p, QSizeF size, const QList<double>& bytes, const ElementStyle& style)
{
    if (!(size.width() > 1 && size.height() > 1))
        return;
    for (const ArtMeasures::AgeBeam& b : ArtMeasures::ageBeams(bytes))
        beam(p, size, b.x, b.height, 7, {}, b.strength, style);
}

// `x` and `height` are fractions of the canvas, while `width` is in canvas units. For H = 100 and
// height 0.6 the beam runs from y = 40 to the bottom. A width of 7 gives a halo 14 across, a core
// 1.75 wide and a foot glow of radius 7.84. The label is optional and is drawn last, over the
// beam.
void beam(QPainter& p, QSizeF size, double x, double height, double width, const QString& label, double strength,
          const ElementStyle& style)
{
    const double W = size.width(), H = size.height();
    if (!(W > 1 && H > 1))
        return;
    const DashboardLight& l = style.light;
    const double X = W * unit(x);
    const double top = H - H * unit(height);
    const double h = H - top;
    const double s = unit(strength);
    // With a width that is not finite, the halo and foot circles shrink to nothing, but the soft
    // core keeps its minimum width of 1, so a thin line remains.
    const double w = std::isfinite(width) ? width : 0;
    const QPointF foot(X, H - 1);
    const double r = 0.7 * w;
    if (l.solid) {
        p.fillRect(QRectF(X - 3, top, 6, h), own(l, l.halo));
        p.fillRect(QRectF(X - 1, top, 2, h), own(l, l.lit));
        p.fillPath(circle(foot, 0.9 * r), tone(l, l.halo, 0.8 * l.halo.alpha));
    } else {
        // The halo has to fade both sideways and towards the tip, which one linear gradient cannot
        // do. The first callback paints the sideways fade and the second the upright one used as a
        // mask.
        masked(p, size, [&](QPainter& q) {
            q.fillRect(QRectF(X - w, top, 2 * w, h), linear({X - w, 0}, {X + w, 0}, {{0, tone(l, l.halo, 0)}, {0.5, tone(l, l.halo, 0.35 * s)}, {1, tone(l, l.halo, 0)}}));
        }, [&](QPainter& m) {
            m.fillRect(QRectF(0, top, W, h), even({0, H}, {0, top}, {black(1), black(0.9), black(0)}));
        });
        const double c = std::max(0.25 * w, 1.0);
        p.fillRect(QRectF(X - c / 2, top, c, h), linear({0, H}, {0, top}, {{0, tone(l, l.core, s)}, {0.55, tone(l, l.lit, 0.6 * s)}, {1, tone(l, l.lit, 0)}}));
        const double fr = 1.6 * r;
        p.fillPath(circle(foot, fr), radial(foot, fr, {{0, tone(l, l.halo, s * l.halo.alpha)}, {0.45, tone(l, l.atmosphere, 0.15 * s)}, {1, tone(l, l.atmosphere, 0)}}));
    }
    const double br = 0.5 * r;
    p.fillPath(circle(foot, br), radial(foot, br, {{0, tone(l, l.core, s)}, {0.6, tone(l, l.lit, 0.6 * s)}, {1, tone(l, l.lit, 0)}}));
    if (label.isEmpty())
        return;
    const QFont font = lightLabelFont(11);
    // Only the size of the measured text is used. The pill's place comes from ArtMeasures, and the
    // text is then centred in it.
    const QRectF measured = QFontMetricsF(font).boundingRect(QRectF(0, 0, 400, 40), Qt::AlignLeft | Qt::AlignTop, label);
    const QRectF pill = ArtMeasures::beamLabelPill(W, X, top, measured.size());
    const QPainterPath shape = roundedRect(pill, pill.height() / 2);
    p.fillPath(shape, black(0.55));
    p.strokePath(shape, QPen(tone(l, l.good, 0.8), 1));
    p.setFont(font);
    p.setPen(own(l, l.good));
    p.drawText(pill, Qt::AlignCenter, label);
}

// Draws a fading grid anchored at the top right corner. It is purely a soft effect, so a solid
// palette gets nothing, and neither does a canvas of 40 or less either way or a reach of 20 or
// less.
void cornerGrid(QPainter& p, QSizeF size, double reach, double strength, const ElementStyle& style)
{
    const double W = size.width(), H = size.height();
    const DashboardLight& l = style.light;
    if (l.solid || !(W > 40 && H > 40 && reach > 20))
        return;
    const double s = unit(strength);
    const ArtMeasures::GridPlan plan = ArtMeasures::cornerGrid(W, reach);
    QPainterPath lines, dots;
    // Columns hang from the top edge and rows start at the right edge, each `plan.span` long, so
    // the lines fill a square in the corner.
    for (double x : plan.columns) {
        lines.moveTo(x, 0);
        lines.lineTo(x, plan.span);
    }
    for (double y : plan.rows) {
        lines.moveTo(W, y);
        lines.lineTo(W - plan.span, y);
    }
    for (QPointF d : plan.dots)
        dots.addEllipse(d, 1.2, 1.2);
    const QPointF corner(W, 0);
    // One radial gradient centred on the corner colours all the lines, so each fades with its
    // distance from the corner and vanishes at `reach` without needing a pen of its own.
    p.strokePath(lines, QPen(radial(corner, reach, {{0, white(0.22 * s)}, {0.45, white(0.11 * s)}, {1, white(0)}}), 0.6));
    p.fillPath(dots, radial(corner, reach, {{0, plain(l.lit.hex, 0.7 * s)}, {0.45, plain(l.lit.hex, 0.35 * s)}, {1, plain(l.lit.hex, 0)}}));
}

void topBand(QPainter& p, QSizeF size, double strength, double height, const ElementStyle& style)
{
    const double W = size.width(), H = size.height();
    if (!(W > 1 && H > 1))
        return;
    const DashboardLight& l = style.light;
    const double s = unit(strength);
    // The band is at least 24 high: on a canvas 100 high a height of 0.1 would give 10 and is
    // raised to 24, while 0.2 of 300 stays 60. A height that is not finite also ends up at 24.
    const double b = std::max((std::isfinite(height) ? height : 0) * H, 24.0);
    if (l.solid) {
        p.fillRect(QRectF(0, 0, W, 0.55 * b), tone(l, l.ember, 0.3 * s));
        return;
    }
    TilePainting::blurred(p, size, 18, [&](QPainter& q) {
        masked(q, size, [&](QPainter& band) {
            // The fill runs 40 units past the left, right and top edges, over twice the blur
            // radius of 18, so that its blurred ends lie outside the canvas. Only the lower side
            // should be seen to fade, and it ends at y = b.
            band.fillRect(QRectF(-40, -40, W + 80, b + 40), linear({0, 0}, {W, 0}, {{0, tone(l, l.ember, 0.42 * s)}, {0.5, tone(l, l.halo, 0.42 * s)}, {1, tone(l, l.lit, 0.42 * s)}}));
        }, [&](QPainter& m) {
            m.fillRect(QRectF(-40, -40, W + 80, b + 40), linear({0, 0}, {0, b}, {{0, black(1)}, {1, black(0)}}));
        });
    });
}

// Lights one corner of the canvas, with an optional edge line and an optional set of facets and
// sparkles. Each coordinate of `corner` is a fraction: 0.5 or more selects the right or bottom
// side, less the left or top.
void cornerGlow(QPainter& p, QSizeF size, QPointF corner, double strength, double reach, bool edge, bool facets,
                double cornerRadius, const ElementStyle& style)
{
    const double W = size.width(), H = size.height();
    if (!(W > 1 && H > 1))
        return;
    const DashboardLight& l = style.light;
    // The strength never drops below 0.15, so this glow stays visible even at 0. NaN is replaced
    // first because std::clamp would pass it through unchanged.
    const double s = std::clamp(strength == strength ? strength : 0.0, 0.15, 1.0);
    const bool right = corner.x() >= 0.5, bottom = corner.y() >= 0.5;
    const QPointF P(right ? W : 0, bottom ? H : 0);
    const double R = std::max(W, H) * (std::isfinite(reach) ? reach : 0);
    // Turns distances measured inwards from the lit corner into canvas points, so the tables below
    // serve all four corners. On a 200 by 100 canvas lit at the bottom right, in(20, 10) is (180,
    // 90).
    const auto in = [&](double fx, double fy) { return QPointF(right ? W - fx : fx, bottom ? H - fy : fy); };
    if (l.solid) {
        p.save();
        // The circle is centred on the corner, so most of it lies outside the canvas and has to be
        // clipped away.
        p.setClipRect(QRectF(0, 0, W, H));
        p.fillPath(circle(P, 0.6 * R), own(l, l.atmosphere));
        p.restore();
    } else {
        p.fillRect(QRectF(0, 0, W, H), radial(P, R, {{0, tone(l, l.halo, 0.6 * s)}, {0.45, tone(l, l.atmosphere, 0.18 * s)}, {1, tone(l, l.atmosphere, 0)}}));
    }
    if (edge) {
        const QPointF opposite(W - P.x(), H - P.y());
        // The half-unit inset keeps the full width of the 1-unit line inside the canvas. Its
        // colour fades out 45% of the way to the opposite corner.
        p.strokePath(roundedRect({0.5, 0.5, W - 1, H - 1}, cornerRadius),
                     QPen(linear(P, opposite, {{0, tone(l, l.edge, 0.7 * s)}, {0.45, tone(l, l.edge, 0)}}), 1));
    }
    if (!facets)
        return;
    // Each row is a quad with one vertex on the corner: `a` along the width, (`b`, `c`) inside,
    // `d` along the height, then its fill alpha. The second and third rows are the first scaled by
    // 0.65 and 0.35, so the quads nest and their fills add up towards the corner.
    const struct {
        double a, b, c, d, fill;
    } facetTable[] = {{0.42, 0.30, 0.34, 0.22, 0.045}, {0.273, 0.195, 0.221, 0.143, 0.03}, {0.147, 0.105, 0.119, 0.077, 0.02}};
    for (const auto& f : facetTable) {
        const QPainterPath quad = polyline({P, in(f.a * W, 0), in(f.b * W, f.c * H), in(0, f.d * H)}, true);
        p.fillPath(quad, white(f.fill));
        p.strokePath(quad, QPen(white(0.06), 1));
    }
    // As s is at least 0.15, this asks for no less than 0.49, so sparkles stay clear even in a
    // weak glow.
    const double a = unit(0.4 + 0.6 * s);
    const struct {
        double fx, fy, z;
    } sparkles[] = {{0.18, 0.12, 3.5}, {0.31, 0.07, 2.0}, {0.09, 0.30, 2.5}, {0.26, 0.24, 3.0}, {0.40, 0.16, 2.0}, {0.14, 0.44, 2.5}};
    for (const auto& sp : sparkles)
        bead(p, l, in(sp.fx * W, sp.fy * H), sp.z, a);
}

// Draws a dark disc and then lights the part of it that a second, shifted circle of the same
// radius leaves uncovered. `trailing` puts the lit side on the right, otherwise on the left. A
// share that is NaN or not above 0.001 leaves just the dark disc, with a faint outer glow on
// palettes that are not solid.
void crescent(QPainter& p, QPointF centre, double D, double litShare, bool trailing, double strength, const ElementStyle& style)
{
    if (!(D > 1) || !std::isfinite(D))
        return;
    const DashboardLight& l = style.light;
    const double s = unit(strength);
    const double share = litShare == litShare ? litShare : 0;
    const double r = D / 2;
    const double sigma = trailing ? 1 : -1;
    const double o = ElementGeometry::crescentOffset(share, r);
    const double cx = centre.x(), cy = centre.y();
    const QPainterPath bodyPath = circle(centre, r);
    const QPainterPath shadow = circle({cx - sigma * o, cy}, r);
    if (!l.solid) {
        // The glow grows with the lit share and levels off at 0.4: a share of 0.25 gives 0.7 of
        // the full amount.
        const double g = 0.22 * s * std::min(2 * share + 0.2, 1.0);
        const QPointF gc(cx + 0.75 * sigma * r, cy);
        p.fillPath(circle(gc, 1.4 * r), radial(gc, 1.4 * r, {{0, tone(l, l.atmosphere, g)}, {1, tone(l, l.atmosphere, 0)}}));
    }
    p.fillPath(bodyPath, plain(AccentColors::mix(l.deep.hex, 0x000000, l.solid ? 0.3 : 0.78)));
    p.strokePath(bodyPath, QPen(own(l, l.rim), 1));
    if (!(share > 0.001))
        return;
    p.save();
    // The lit area is the body minus the shifted circle. The fill below can then be a plain square
    // slightly larger than the disc, since the clip gives it its shape.
    p.setClipPath(bodyPath.subtracted(shadow));
    const QRectF square(cx - r - 2, cy - r - 2, D + 4, D + 4);
    const QPointF edge(cx + sigma * r, cy);
    if (l.solid)
        p.fillRect(square, plain(l.lit.hex));
    else
        p.fillRect(square, radial(edge, 1.9 * r, {{0, tone(l, l.core, s)}, {0.35, tone(l, l.lit, 0.35 + 0.2275 * s)}, {1, plain(l.halo.hex)}}));
    // The clip must be gone before the limb is stroked, or the outer half of that line would be
    // cut off.
    p.restore();
    // Half the angle of the lit outer arc, measured from the lit side. Two circles of radius r
    // with centres o apart cross at a distance o / 2 from each centre, which gives the cosine -o /
    // (2r). For o = r that is 120 degrees, so the arc covers 240; for o = 2r it is the whole
    // circle. The clamp keeps rounding from pushing acos out of its domain.
    const double theta = std::acos(std::clamp(-o / (2 * r), -1.0, 1.0));
    QList<QPointF> limb;
    for (int i = 0; i <= 48; ++i) {
        const double phi = -theta + 2 * theta * i / 48;
        limb.append({cx + sigma * r * std::cos(phi), cy + r * std::sin(phi)});
    }
    p.strokePath(polyline(limb), QPen(tone(l, l.lit, 0.9 * s), 1.5));
}

// Draws a bar with a bead for each day that has a height and a dim dot for the others, above a
// faint base line. Days outside the window are drawn at about a third of the strength. An empty
// list draws nothing, which also protects the division by n.
void dayTimeline(QPainter& p, QSizeF size, const QList<QPair<qint64, qint64>>& days, int window, double strength,
                 const ElementStyle& style)
{
    const double W = size.width(), H = size.height();
    if (!(W > 1 && H > 1) || days.isEmpty())
        return;
    const DashboardLight& l = style.light;
    const double s = unit(strength);
    const int n = int(days.size());
    const double step = W / n;
    const double y0 = H - 5;
    // Here h is half the bar's width, used both to centre the bar on its day and to round its
    // ends. With 30 days on 300 units the step is 10, and 0.4 of it is cut to 3.
    const double w = std::clamp(0.4 * step, 2.0, 3.0), h = w / 2;
    p.fillRect(QRectF(0, H - 5, W, 1), white(0.1 * (0.5 + 0.5 * s)));
    for (const ArtMeasures::TimelineDay& day : ArtMeasures::timeline(days, window, W)) {
        const double v = day.inWindow ? 1 : 0.33;
        if (day.barHeight <= 0) {
            // The added 0.05 keeps an empty day faintly visible: at full strength it gets 0.2
            // inside the window and about 0.1 outside it.
            const double a = unit(0.15 * v * s + 0.05);
            const QPointF m(day.x, y0);
            if (l.solid) {
                p.fillPath(circle(m, 2.25), tone(l, l.halo, 0.8 * l.halo.alpha));
            } else {
                p.fillPath(circle(m, 4), radial(m, 4, {{0, tone(l, l.halo, a * l.halo.alpha)}, {0.45, tone(l, l.atmosphere, 0.15 * a)}, {1, tone(l, l.atmosphere, 0)}}));
            }
            p.fillPath(circle(m, 1.25), radial(m, 1.25, {{0, tone(l, l.core, a)}, {0.6, tone(l, l.lit, 0.6 * a)}, {1, tone(l, l.lit, 0)}}));
            continue;
        }
        const double y1 = y0 - day.barHeight;
        p.fillPath(roundedRect({day.x - h, y1, w, day.barHeight}, h),
                   linear({day.x, y1}, {day.x, y0}, {{0, tone(l, l.halo, 0.85 * s * v)}, {1, tone(l, l.halo, 0.12 * s * v)}}));
        bead(p, l, {day.x, y1}, day.beadRadius, unit(s * v * day.brightness));
    }
    // Marks the middle of the last slot, so the list's last entry is taken as the current end. For
    // 30 slots of 10 the mark covers 294 to 296.
    p.fillPath(roundedRect({step * (n - 0.5) - 1, y0 - 1, 2, 4}, 1), tone(l, l.core, s));
}

// Draws a glowing horizon, curved or flat, with optional ground below it and an optional comet
// standing on it. `crown` is the share of the height below the line: 0.3 on a canvas 100 high puts
// it at y = 70. A `radiusFactor` that is not finite asks for a flat line, which is how disc calls
// it.
void horizon(QPainter& p, QSizeF size, double crown, double radiusFactor, double rimStrength, double glowHeight,
             std::optional<double> cometX, bool ground, double strength, const ElementStyle& style)
{
    const double W = size.width(), H = size.height();
    if (!(W > 1 && H > 1))
        return;
    const DashboardLight& l = style.light;
    const double s = unit(strength), r = unit(rimStrength);
    const double yH = H * (1 - (std::isfinite(crown) ? crown : 0));
    const bool curved = std::isfinite(radiusFactor);
    const double R = curved ? W * radiusFactor : 0;
    // The centre lies R below the line, so the circle's highest point touches yH at the middle of
    // the canvas.
    const double cx = W / 2, cy = yH + R;
    const double g = std::max(H * (std::isfinite(glowHeight) ? glowHeight : 0), 1.0);
    QPainterPath bodyPath, rim;
    if (curved) {
        bodyPath = circle({cx, cy}, std::abs(R));
        rim = polyline(ArtMeasures::horizonRim(W, yH, R));
    } else {
        bodyPath.addRect(QRectF(0, yH, W, H - yH + 1));
        rim = polyline({{-2, yH}, {W + 2, yH}});
    }
    // Everything around the body, from a rectangle three times the canvas each way. The curved
    // branches clip to it so that their glow stays off the ground.
    QPainterPath outside;
    outside.addRect(QRectF(-W, -H, 3 * W, 3 * H));
    outside = outside.subtracted(bodyPath);
    if (ground) {
        p.save();
        p.setClipPath(bodyPath, Qt::IntersectClip);
        p.fillRect(QRectF(0, yH, W, H - yH + 1), linear({0, yH}, {0, H}, {{0, tone(l, l.deep, 0.4125 * s)}, {1, black(0.75 * s)}}));
        p.restore();
    }
    if (l.solid) {
        if (curved) {
            p.save();
            p.setClipPath(outside, Qt::IntersectClip);
            p.fillRect(QRectF(0, yH - g, W, H - yH + g), tone(l, l.ember, 0.3 * s));
            p.restore();
        } else {
            p.fillRect(QRectF(0, yH - g, W, g), tone(l, l.ember, 0.3 * s));
        }
    } else if (curved) {
        p.save();
        p.setClipPath(outside, Qt::IntersectClip);
        const double R0 = std::max(R, 0.0);
        const double span = R0 + g;
        // The focal radius R0 puts stop 0 on the rim rather than at the centre, and stop 1 lies g
        // beyond it. With R0 = 800 and g = 30, the stop at 0.3 is only 9 units above the rim;
        // without the focal radius it would fall deep inside the body.
        QRadialGradient glow({cx, cy}, std::max(span, 0.01), {cx, cy}, R0);
        glow.setColorAt(0, tone(l, l.halo, 0.7 * r * s));
        glow.setColorAt(0.3, tone(l, l.atmosphere, 0.38 * s));
        glow.setColorAt(1, tone(l, l.atmosphere, 0));
        p.fillRect(QRectF(0, 0, W, H), glow);
        p.restore();
    } else {
        p.fillRect(QRectF(0, yH - g, W, g), linear({0, yH}, {0, yH - g}, {{0, tone(l, l.atmosphere, 0.22 * s + 0.1 * r * s)}, {1, tone(l, l.atmosphere, 0)}}));
    }
    lightRimLine(p, size, rim, 0.35 * r * s, l, 0.5 * r * s);
    lightLitLine(p, size, rim, l, r * s);
    if (!cometX)
        return;
    const double xc = W * unit(*cometX);
    // The comet's head has to sit on the line, so its height is worked out from the same yH and R;
    // infinity stands for the flat case.
    const double yc = ArtMeasures::horizonHeightAt(xc, W, yH, curved ? R : qInf());
    const double L = 0.55 * H;
    p.save();
    p.translate(xc, yc);
    // After this turn the local x axis points up, so the tail is drawn as a horizontal bar
    // starting at the head and fading upwards. The head follows the restore, so it covers the
    // tail's foot.
    p.rotate(-90);
    p.fillPath(roundedRect({0, -2.5, L, 5}, 2.5), linear({0, 0}, {L, 0}, {{0, tone(l, l.lit, 0.8 * s)}, {1, tone(l, l.lit, 0)}}));
    p.restore();
    const QPointF head(xc, yc);
    if (l.solid)
        p.fillPath(circle(head, 9), tone(l, l.halo, 0.8 * l.halo.alpha));
    else
        p.fillPath(circle(head, 16), radial(head, 16, {{0, tone(l, l.halo, s * l.halo.alpha)}, {0.45, tone(l, l.atmosphere, 0.15 * s)}, {1, tone(l, l.atmosphere, 0)}}));
    p.fillPath(circle(head, 5), radial(head, 5, {{0, tone(l, l.core, s)}, {0.6, tone(l, l.lit, 0.6 * s)}, {1, tone(l, l.lit, 0)}}));
}

// Draws a disc seen at an angle: a side wall, the face over it, a lit arc on the rim, then
// optionally a horizon across it and a label. `tilt` is the face's height relative to its width,
// with 1 used when it is not finite. For D = 100 and tilt 0.5 the face is 50 high and the wall 8
// thick.
void disc(QPainter& p, QSizeF canvas, QPointF centre, double D, double tilt, double litShare, const QString& label,
          double sinking, double strength, const ElementStyle& style)
{
    if (!(D > 1) || !std::isfinite(D))
        return;
    const DashboardLight& l = style.light;
    const double s = unit(strength);
    tilt = std::isfinite(tilt) ? tilt : 1;
    const double r = D / 2, h = D * tilt, t = 0.08 * D;
    const double cx = centre.x(), cy = centre.y();
    const QRectF faceRect(cx - r, cy - h / 2, D, h);
    QPainterPath face, under;
    face.addEllipse(faceRect);
    // The wall is the face's ellipse moved down by t. It must be painted first, so that the face
    // hides all but the strip below.
    under.addEllipse(faceRect.translated(0, t));
    if (!l.solid) {
        p.save();
        p.translate(cx, cy);
        // Squashing the painter turns a round gradient into one with the same tilt as the face.
        p.scale(1, tilt);
        p.fillPath(circle({0, 0}, 0.95 * D), radial({0, 0}, 0.95 * D, {{0, tone(l, l.atmosphere, 0.2 * s)}, {1, tone(l, l.atmosphere, 0)}}));
        p.restore();
    }
    if (l.solid)
        p.fillPath(under, plain(l.deep.hex));
    else
        p.fillPath(under, linear({0, faceRect.center().y()}, {0, faceRect.bottom() + t}, {{0, tone(l, l.atmosphere, 0.85 * s)}, {1, tone(l, l.deep, 0.95 * s)}}));
    if (l.solid) {
        p.fillPath(face, plain(l.halo.hex));
    } else {
        p.save();
        p.setClipPath(face, Qt::IntersectClip);
        p.fillPath(face, even({0, faceRect.top()}, {0, faceRect.bottom()}, {plain(l.halo.hex), plain(l.atmosphere.hex), plain(l.deep.hex)}));
        const QPointF hi(cx - 0.16 * D, faceRect.top() + 0.22 * h);
        p.fillPath(face, radial(hi, r, {{0, tone(l, l.core, 0.8 * s)}, {0.45, tone(l, l.lit, 0.35 * s)}, {1, tone(l, l.lit, 0)}}));
        p.fillPath(face, radial(centre, r, {{0.45, plain(l.deep.hex, 0)}, {1, plain(l.deep.hex, 0.75 * s)}}));
        const QPointF rl(cx + 0.2 * D, faceRect.bottom() - 0.1 * h);
        p.fillPath(face, radial(rl, 0.3 * D, {{0, tone(l, l.lit, 0.4 * s)}, {1, tone(l, l.lit, 0)}}));
        p.restore();
    }
    p.strokePath(face, QPen(own(l, l.rim), 1));
    const int n = ArtMeasures::discSegments(litShare);
    if (n > 0) {
        const double q = std::min(litShare, 1.0);
        // The arc is centred on the top of the disc, since -90 degrees points up. A share of 0.25
        // starts at -135 and sweeps 90, ending at -45.
        const double from = -90 - 180 * q, sweep = 360 * q;
        const auto at = [&](double fraction) {
            const double theta = (from + sweep * fraction) * M_PI / 180;
            return QPointF(cx + r * std::cos(theta), cy + h / 2 * std::sin(theta));
        };
        for (int k = 0; k < n; ++k) {
            // Each segment needs its own stroke because the alpha changes along the arc: strongest
            // in the middle and fading to the ends. From a share of 0.999 the ring is treated as
            // closed and evenly lit, as a fade would show as a gap at the bottom.
            const double f = q >= 0.999 ? 1 : std::sin(M_PI * (k + 0.5) / n);
            p.strokePath(polyline({at(double(k) / n), at((k + 0.5) / n), at(double(k + 1) / n)}), QPen(tone(l, l.lit, 0.9 * s * f), 1.5));
        }
    }
    if (sinking > 0) {
        p.save();
        p.setClipPath(face.united(under), Qt::IntersectClip);
        p.translate(faceRect.left() - 20, faceRect.top());
        // horizon draws from (0, 0), so the painter is moved to 20 units left of the face and the
        // width given 40 extra; that puts the line's ends outside the clip. The line moves down as
        // `sinking` grows, from half of the height h + t towards 80% of it at 1. For a height of
        // 58 that is from 29 to 46.4.
        horizon(p, {D + 40, h + t}, 0.5 - 0.3 * std::min(sinking, 1.0), qInf(), 0.9, 0.3, std::nullopt, true, s, style);
        p.restore();
    }
    Q_UNUSED(canvas);
    if (!label.isEmpty()) {
        p.setFont(lightLabelFont(9.5));
        p.setPen(white(0.75));
        p.drawText(QRectF(cx - 100, cy - 20, 200, 40), Qt::AlignCenter, label);
    }
}

// Draws a shaded sphere. `highlight` is a fraction of its bounding square, so (0.38, 0.32) on an
// orb 100 wide lies 38 from the left and 32 from the top. The solid version ignores it and returns
// early with a flat disc, an outline and one bright dot.
void orb(QPainter& p, QPointF centre, double D, QPointF highlight, const QString& label, double strength, const ElementStyle& style)
{
    if (!(D > 1) || !std::isfinite(D))
        return;
    const DashboardLight& l = style.light;
    const double s = unit(strength);
    const double r = D / 2, cx = centre.x(), cy = centre.y();
    const QPainterPath bodyPath = circle(centre, r);
    // Shared by both exits; it runs last in each so that the text lies over the shading.
    const auto drawLabel = [&] {
        if (label.isEmpty())
            return;
        p.setFont(lightLabelFont(9.5));
        p.setPen(white(0.75));
        p.drawText(QRectF(cx - 100, cy - 20, 200, 40), Qt::AlignCenter, label);
    };
    if (l.solid) {
        p.fillPath(bodyPath, plain(l.deep.hex));
        p.strokePath(bodyPath, QPen(own(l, l.lit), 1));
        p.fillPath(circle({cx - 0.28 * r, cy - 0.36 * r}, 0.06 * r + 1.5), plain(l.core.hex));
        drawLabel();
        return;
    }
    // The gradient starts fading at half its radius, which is 0.75 * r and hidden under the body,
    // so about two thirds of its alpha is left where it emerges at the rim.
    p.fillPath(circle(centre, 1.5 * r), radial(centre, 1.5 * r, {{0.5, tone(l, l.atmosphere, 0.34 * s)}, {1, tone(l, l.atmosphere, 0)}}));
    const QPointF hp(cx - r + D * highlight.x(), cy - r + D * highlight.y());
    p.save();
    p.setClipPath(bodyPath, Qt::IntersectClip);
    // The three body layers build on each other: colour spreading from the highlight, a darker
    // edge that gives roundness, then light returning from the lower side opposite the highlight.
    p.fillPath(bodyPath, radial(hp, 1.4 * r, {{0, own(l, l.core)}, {0.16, plain(l.lit.hex)}, {0.46, plain(l.halo.hex)}, {0.78, plain(l.atmosphere.hex)}, {1, plain(l.deep.hex)}}));
    p.fillPath(bodyPath, radial(centre, r, {{0.5, plain(l.deep.hex, 0)}, {1, plain(l.deep.hex, 0.72 * s)}}));
    const QPointF rimLight(cx - r + D * (1.12 - highlight.x()), cy - r + 0.8 * D);
    p.fillPath(bodyPath, radial(rimLight, 0.85 * r, {{0, tone(l, l.lit, 0.62 * s)}, {1, tone(l, l.lit, 0)}}));
    QList<QPointF> reflected;
    for (int i = 0; i <= 24; ++i) {
        // Angles grow clockwise on screen because y points down, so 25 to 125 degrees follows the
        // lower rim. The arc is drawn at r - 1.4, inside the clip.
        const double a = (25 + 100.0 * i / 24) * M_PI / 180;
        reflected.append({cx + (r - 1.4) * std::cos(a), cy + (r - 1.4) * std::sin(a)});
    }
    p.strokePath(polyline(reflected), QPen(tone(l, l.core, 0.28 * s), std::max(0.04 * r, 1.0)));
    p.restore();
    QPainterPathStroker stroker;
    stroker.setWidth(1);
    stroker.setMiterLimit(10);
    // Stroking the outline of a stroke draws two circles, at r - 0.5 and r + 0.5, which together
    // form a rim 2 units wide.
    p.strokePath(stroker.createStroke(bodyPath), QPen(own(l, l.rim), 1));
    QList<QPointF> topArc;
    for (int i = 0; i <= 28; ++i) {
        const double a = (-170 + 160.0 * i / 28) * M_PI / 180;
        topArc.append({cx + (r - 0.5) * std::cos(a), cy + (r - 0.5) * std::sin(a)});
    }
    p.strokePath(polyline(topArc), QPen(tone(l, l.core, 0.6 * s), 1.2));
    p.save();
    p.translate(cx - 0.3 * r, cy - 0.52 * r);
    p.rotate(-30);
    QPainterPath sheen;
    sheen.addEllipse(QPointF(0, 0), 0.46 * r, 0.27 * r);
    p.fillPath(sheen, radial({0, 0}, 0.46 * r, {{0, white(0.85 * s)}, {0.5, white(0.25 * s)}, {1, white(0)}}));
    p.restore();
    p.fillPath(circle({cx - 0.36 * r, cy - 0.46 * r}, std::max(0.06 * r, 0.8)), white(0.9 * s));
    drawLabel();
}

// Draws a row of orbs from the left edge, centred on the canvas height. `pitch` is the distance
// between centres: diameter 40 and pitch 30 put them at 20, 50 and 80. The canvas width is not
// consulted, so the caller must choose a count and pitch that fit.
void orbChain(QPainter& p, QSizeF size, int count, double diameter, double pitch, double strength, const ElementStyle& style)
{
    if (count < 1 || !(diameter > 1))
        return;
    const double s = unit(strength);
    const double y = size.height() / 2;
    if (count >= 2)
        p.strokePath(polyline({{diameter / 2, y}, {diameter / 2 + pitch * (count - 1), y}}), QPen(white(0.1 * s), 1));
    for (int i = 0; i < count; ++i) {
        const double a = ArtMeasures::orbStrength(i, count, s);
        p.save();
        // Multiplies into the opacity the caller already set. The save and restore in each round
        // stop the factors from building up from one orb to the next.
        p.setOpacity(p.opacity() * a);
        orb(p, {diameter / 2 + pitch * i, y}, diameter, {0.38, 0.32}, {}, a, style);
        p.restore();
    }
}

} // namespace qm::LightPainters
