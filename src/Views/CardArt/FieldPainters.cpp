/*
 * Paints the large card backdrops straight onto the caller's QPainter and keeps no state between
 * calls. The entry points return early on input they cannot draw, clamp the strength, work out a
 * layout and then paint from back to front. The tree and the branches share one path: a glow
 * behind the picture, then a trace layer whose strokes, tags and terminals lose opacity with
 * distance from the box's centre. The health plate ends by handing over to picture() or to the
 * glass glyph. On a solid palette the grids and glows are left out, and the tree and the branches
 * draw nothing.
 */
#include "FieldPainters.h"

#include "CardArtPaint.h"
#include "GlassGlyphPainter.h"
#include "TilePainting.h"

#include <QFont>
#include <QFontMetricsF>
#include <QTextLayout>

#include <cmath>

namespace qm::FieldPainters {

using namespace CardArtPaint;

namespace {

// Round caps and joins are the default, so bent routes have soft corners and ends; the miter limit
// matters just to callers that ask for a miter join.
QPen fieldPen(const QBrush& brush, double width, Qt::PenCapStyle cap = Qt::RoundCap, Qt::PenJoinStyle join = Qt::RoundJoin)
{
    QPen pen(brush, width, Qt::SolidLine, cap, join);
    pen.setMiterLimit(10);
    return pen;
}

// The reach fade: a radial gradient from `centre` over `reach` of `colour` at p, 0.45p, 0.1p and 0.
QRadialGradient fieldReach(QPointF centre, double reach, QColor colour, double peak)
{
    // Scales the colour's own alpha rather than replacing it. With black(1) and a peak of 0.5 the
    // stops come out at 0.5, 0.225, 0.05 and 0.
    const auto at = [&](double a) {
        QColor c = colour;
        c.setAlphaF(float(unit(colour.alphaF() * a)));
        return c;
    };
    return radial(centre, reach, {{0, at(peak)}, {0.35, at(0.45 * peak)}, {0.7, at(0.1 * peak)}, {1, at(0)}});
}

// The four strokes of a glowing trace (blurred glow, shadow, halo line, core line).
void fieldTrace(QPainter& p, QSizeF size, const QPainterPath& path, QPointF c, double reach, const DashboardLight& l,
                double shadowPeak, double shadowWidth, double haloWidth)
{
    // All four strokes take their gradient from the same centre, so a trace dims by its distance
    // from the picture and not along its length. They go from the wide soft ones to the 1 px core,
    // which has to come last to stay bright in the middle.
    TilePainting::blurred(p, size, 3.5, [&](QPainter& q) {
        q.setCompositionMode(QPainter::CompositionMode_Plus);
        q.strokePath(path, fieldPen(fieldReach(c, reach, plain(l.halo.hex), 0.4), 5));
    });
    p.strokePath(path, fieldPen(fieldReach(c, reach, black(1), shadowPeak), shadowWidth));
    p.strokePath(path, fieldPen(fieldReach(c, reach, plain(l.halo.hex), 0.5), haloWidth));
    p.strokePath(path, fieldPen(fieldReach(c, reach, plain(l.core.hex), 0.95), 1));
}

// A 26 x 11 pill centred on `t` with a 12 x 2 bar inside. `f` is the reach fade at that point and
// scales each opacity, so the tag dims together with the trace it sits on.
void fieldTag(QPainter& p, QPointF t, double f, const DashboardLight& l)
{
    const QPainterPath tag = roundedRect({t.x() - 13, t.y() - 5.5, 26, 11}, 5.5);
    p.fillPath(tag, black(0.6 * f));
    p.strokePath(tag, QPen(tone(l, l.lit, 0.5 * f), 0.8));
    p.fillPath(roundedRect({t.x() - 6, t.y() - 1, 12, 2}, 1), tone(l, l.core, 0.6 * f));
}

// A start terminal: a lit disc and a tick across the trace.
void fieldTerminal(QPainter& p, QPointF b, double radius, double glow, double tick, bool horizontal, const DashboardLight& l)
{
    p.fillPath(circle(b, radius), radial(b, radius, {{0, tone(l, l.lit, glow)}, {1, tone(l, l.halo, 0)}}));
    // `horizontal` is the direction of the tick, not of the trace: true draws 9 to each side in x,
    // for a route that leaves its start vertically.
    const QPainterPath line = horizontal ? polyline({{b.x() - 9, b.y()}, {b.x() + 9, b.y()}}) : polyline({{b.x(), b.y() - 9}, {b.x(), b.y() + 9}});
    p.strokePath(line, fieldPen(tone(l, l.core, tick), 2.2, Qt::RoundCap, Qt::MiterJoin));
}

// The radius is 1.35 times the box's longer side, so the light spills past the picture. The fill
// covers the whole canvas, but the last stop is transparent, so nothing shows beyond that radius.
void fieldBackdropGlow(QPainter& p, QSizeF size, const QRectF& box, double s, const DashboardLight& l)
{
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Plus);
    p.fillRect(QRectF(QPointF(0, 0), size), radial(box.center(), 1.35 * std::max(box.width(), box.height()),
                                                  {{0, tone(l, l.halo, 0.3 * s)}, {0.35, tone(l, l.halo, 0.13 * s)}, {0.7, tone(l, l.halo, 0.04 * s)}, {1, tone(l, l.halo, 0)}}));
    p.restore();
}

// Draws `body` at opacity s with plus-lighter blending, faded under `clear` to 0.14 (the tile kit's
// clearance fade, the same for every card's line art).
void fieldTraceLayer(QPainter& p, QSizeF size, double s, const QList<QRectF>& clear, const std::function<void(QPainter&)>& body)
{
    // The strength is applied once, as the opacity of the painter. Bodies therefore use their full
    // values and must not multiply by the strength again. Save and restore keep the opacity and
    // the blend mode from leaking into the caller's later drawing.
    p.save();
    p.setOpacity(s);
    p.setCompositionMode(QPainter::CompositionMode_Plus);
    TilePainting::fadedUnder(p, size, clear, 0.14, [&](QPainter& q) {
        // Set on the layer's own painter too, so that crossing strokes add up among themselves
        // inside the layer.
        q.setCompositionMode(QPainter::CompositionMode_Plus);
        body(q);
    });
    p.restore();
}

// A callout pill over a card; returns its rectangle.
QRectF fieldCallout(QPainter& p, double W, double cx, const QRectF& card, const StarEntry& e, double v, bool measureOnly,
                    const QBrush& stroke, double strokeWidth)
{
    QFont bold;
    bold.setPixelSize(10);
    bold.setWeight(QFont::DemiBold);
    QFont regular = bold;
    regular.setWeight(QFont::Normal);
    const QFontMetricsF fb(bold), fr(regular);
    // The text is capped at 160 x 16, which with the padding below limits the pill to 176 x 24.
    // The two spaces before the size are part of the measured width and are drawn with it.
    const double tw = std::min(160.0, fb.horizontalAdvance(e.name) + (e.sizeText.isEmpty() ? 0 : fr.horizontalAdvance(QStringLiteral("  ") + e.sizeText)));
    const double th = std::min(16.0, fb.height());
    const double pw = tw + 16, ph = th + 8;
    // Centred on `cx`, then pushed inside the canvas: with pw = 100 and cx = 20 the left edge
    // would be -30 and becomes 6. The right-hand limit is applied last, so it wins when the canvas
    // is too narrow for both. The top stays at 2 or lower down, even if the pill then comes closer
    // to its card than 12.
    const QRectF pill(std::min(W - 6 - pw, std::max(cx - pw / 2, 6.0)), std::max(card.top() - 12 - ph, 2.0), pw, ph);
    // Lets the caller test the rectangle for collisions before anything is painted; the stroke
    // arguments are not used on this path.
    if (measureOnly)
        return pill;
    const QPainterPath shape = roundedRect(pill, ph / 2);
    p.fillPath(shape, QColor::fromRgbF(0.03f, 0.03f, 0.05f, float(unit(0.78 * v))));
    p.strokePath(shape, QPen(stroke, strokeWidth));
    double x = pill.left() + 8;
    const double baseline = pill.top() + 4 + fb.ascent();
    p.setFont(bold);
    p.setPen(white(0.95 * v));
    p.drawText(QPointF(x, baseline), fb.elidedText(e.name, Qt::ElideRight, tw));
    // Advances by the full name, not the elided one, and this decides whether the size fits. A
    // name 150 wide with a size 40 wide leaves 10 for the size, which is elided; a name 170 wide
    // moves x past the right inset, and the size is dropped.
    x += fb.horizontalAdvance(e.name);
    if (!e.sizeText.isEmpty() && x < pill.right() - 8) {
        p.setFont(regular);
        p.setPen(white(0.6 * v));
        p.drawText(QPointF(x, baseline), fr.elidedText(QStringLiteral("  ") + e.sizeText, Qt::ElideRight, pill.right() - 8 - x));
    }
    return pill;
}

// A sheet with three rounded corners and a straight cut at the top right. For a width of 100 the
// corners are 12, the top edge stops at 66 and the cut meets the right side 34 down. The sizes
// come from the width alone, so the height has to be larger than the cut plus a corner.
QPainterPath fieldDocument(const QRectF& r)
{
    const double x = r.x(), y = r.y(), w = r.width(), h = r.height();
    const double rr = 0.12 * w, f = 0.34 * w;
    QPainterPath d;
    d.moveTo(x + rr, y);
    d.lineTo(x + w - f, y);
    d.lineTo(x + w, y + f);
    d.lineTo(x + w, y + h - rr);
    d.quadTo(x + w, y + h, x + w - rr, y + h);
    d.lineTo(x + rr, y + h);
    d.quadTo(x, y + h, x, y + h - rr);
    d.lineTo(x, y + rr);
    d.quadTo(x, y, x + rr, y);
    d.closeSubpath();
    return d;
}

void fieldGlassCard(QPainter& p, QSizeF size, const QRectF& r, bool newest, const DashboardLight& l)
{
    // The scale for blurs, offsets and line widths: 2 for a card 120 high, and never under 1, so
    // small cards keep visible strokes.
    const double u = std::max(r.height() / 60, 1.0);
    const QPainterPath R = roundedRect(r, 0.15 * r.height());
    TilePainting::blurred(p, size, 4 * u, [&](QPainter& q) { q.fillPath(R.translated(0, 3 * u), black(0.55)); });
    if (newest)
        TilePainting::blurred(p, size, 9 * u, [&](QPainter& q) { q.fillPath(R, tone(l, l.halo, 0.6)); });
    // This base goes over the blurred shadow and halo, so those show mainly around the card's
    // edge, and the translucent glass gradient gets an even dark ground.
    p.fillPath(R, QColor::fromRgbF(0.05f, 0.05f, 0.07f));
    p.fillPath(R, even(r.topLeft(), r.bottomRight(), {white(0.55), white(0.3), tone(l, l.halo, 0.3)}));
    p.save();
    // The sheen is a plain rectangle over the upper half; the clip rounds its top corners.
    // Intersecting keeps a clip the caller may have set, and the restore removes this one before
    // the border is stroked, which would otherwise lose its outer half.
    p.setClipPath(R, Qt::IntersectClip);
    p.fillRect(QRectF(r.x(), r.y(), r.width(), r.height() / 2), linear({0, r.y()}, {0, r.y() + r.height() / 2}, {{0, white(0.16)}, {1, white(0)}}));
    p.restore();
    p.strokePath(R, QPen(even(r.topLeft(), r.bottomRight(), {white(0.75), white(0.18), white(0.32)}), 1.1 * u));
    // The sheet is half the card's height and 0.78 as wide as it is high: 23.4 x 30 on a card 60
    // high.
    const double gh = 0.5 * r.height(), gw = 0.78 * gh;
    const QRectF g(r.center().x() - gw / 2, r.center().y() - gh / 2, gw, gh);
    const QPainterPath D = fieldDocument(g);
    p.fillPath(D.translated(0, 1.2 * u), black(0.45));
    p.fillPath(D, even(g.topLeft(), g.bottomRight(), {white(0.46), white(0.22)}));
    p.strokePath(D, QPen(white(0.55), 0.9 * u));
    // Three text lines at these fractions of the sheet's height. A thin light stroke `u` below
    // each dark one makes them look pressed into the glass.
    for (double f : {0.46, 0.63, 0.8}) {
        const double y = g.top() + gh * f;
        const QPainterPath line = polyline({{g.left() + 0.2 * gw, y}, {g.right() - 0.2 * gw, y}});
        p.strokePath(line, QPen(black(0.4), 1.6 * u, Qt::SolidLine, Qt::RoundCap));
        p.strokePath(line.translated(0, u), QPen(white(0.25), 0.8 * u, Qt::SolidLine, Qt::RoundCap));
    }
}

} // namespace

// Draws the floor first, then the cards with their texts, then the callouts, so that a pill lies
// over any card it crosses. The layout decides which entries get a card; `entry`, `newest` and
// `largest` are indices into `entries`, so the list must be the one the layout was made from.
void starField(QPainter& p, QSizeF size, const QList<StarEntry>& entries, double strength, bool labelled, const ElementStyle& style)
{
    const double W = size.width(), H = size.height();
    // Written as a negated test so that a NaN size is turned away as well.
    if (!(W > 40 && H > 30) || entries.isEmpty())
        return;
    const DashboardLight& l = style.light;
    const double v = unit(strength);
    const StarFieldLayout L = StarFieldLayout::of(entries, W, H, labelled);
    if (L.cards.isEmpty())
        return;
    const double g = L.ground;
    // The last card is treated as the newest from here on: the floor's columns, the beam and the
    // pool of light are all centred on it.
    const QRectF newestRect = L.cards.last().rect;
    const double cx = newestRect.center().x(), wN = newestRect.width();
    if (!l.solid) {
        QPainterPath lines, dots;
        QList<double> rows;
        // Rows go up from the ground in steps of 14. The cap ends the loop even when the ground is
        // so large that subtracting 14 no longer changes it.
        for (double y = g - 14; y > 2 && rows.size() < 4096; y -= 14)
            rows.append(y);
        for (double x : StarFieldLayout::floorColumns(cx, W)) {
            lines.moveTo(x, 2);
            lines.lineTo(x, g);
            if (StarFieldLayout::columnDotted(x, cx))
                for (int j = 1; j < rows.size(); j += 2) // rows counted from 1: the even ones
                    dots.addEllipse(QPointF(x, rows[j]), 1.1, 1.1);
        }
        for (double y : rows) {
            lines.moveTo(4, y);
            lines.lineTo(W - 4, y);
        }
        // The floor fades out around the newest card's foot. The minimum of 120 applies on
        // canvases narrower than about 218.
        const double R = std::max(0.55 * W, 120.0);
        p.strokePath(lines, QPen(radial({cx, g}, R, {{0, white(0.17 * v)}, {0.5, white(0.0765 * v)}, {1, white(0)}}), 0.6));
        p.fillPath(dots, radial({cx, g}, R, {{0, plain(l.lit.hex, 0.6 * v)}, {0.5, plain(l.lit.hex, 0.27 * v)}, {1, plain(l.lit.hex, 0)}}));
        // A column of light 0.8 of the card's width, from nothing at the top to 0.42 at the
        // ground. It is blurred in proportion to the card, so it has no visible sides.
        TilePainting::blurred(p, size, 0.45 * wN, [&](QPainter& q) {
            q.fillRect(QRectF(cx - 0.4 * wN, 0, 0.8 * wN, g), even({0, 0}, {0, g}, {tone(l, l.halo, 0), tone(l, l.halo, 0.22 * v), tone(l, l.halo, 0.42 * v)}));
        });
        p.fillRect(QRectF(8, g, W - 16, 1), even({8, 0}, {W - 8, 0}, {white(0), white(0.22 * v), white(0)}));
        // A pool of light three card widths across, held 18 inside the canvas. With cx = 250, wN =
        // 60 and W = 300 it runs from 160 to 282. The clamping can leave no width, hence the test.
        const double left = std::max(cx - 1.5 * wN, 18.0), right = std::min(cx + 1.5 * wN, W - 18);
        if (left < right)
            TilePainting::blurred(p, size, 7, [&](QPainter& q) {
                QPainterPath e;
                e.addEllipse(QRectF(left, g - 4, right - left, 12));
                q.fillPath(e, tone(l, l.halo, 0.75 * v));
            });
    }
    QFont axis;
    axis.setPixelSize(10);
    axis.setWeight(QFont::Medium);
    QFont axisBold = axis;
    axisBold.setWeight(QFont::DemiBold);
    // Painted in layout order, so the newest card comes last and lies over any neighbour it
    // overlaps.
    for (int i = 0; i < L.cards.size(); ++i) {
        const StarCard& c = L.cards[i];
        const bool newest = i == L.cards.size() - 1;
        const QRectF r = c.rect;
        if (l.solid) {
            const QPainterPath shape = roundedRect(r, std::min(0.12 * r.width(), 6.0));
            // An opaque plate first, so what lies behind does not show through the faint gradient
            // above it.
            p.fillPath(shape, plain(l.deep.hex));
            p.fillPath(shape, linear({0, r.top()}, {0, r.bottom()}, {{0, white(0.14 * v * c.brightness)}, {1, tone(l, l.halo, 0.35 * v * c.brightness)}}));
            p.strokePath(shape, QPen(white(0.4 * v * c.brightness), 0.9));
        } else {
            // The newest card already has the wide pool painted with the floor; the others get a
            // small one that grows with `age`, from 0.1 at 0 to 0.4 at 1.
            if (!newest)
                TilePainting::blurred(p, size, 3.5, [&](QPainter& q) {
                    QPainterPath e;
                    e.addEllipse(QRectF(r.center().x() - 0.8 * r.width(), g - 2, 1.6 * r.width(), 6));
                    q.fillPath(e, tone(l, l.halo, v * (0.1 + 0.3 * c.age)));
                });
            p.save();
            // The glass card has fixed opacities inside, so strength, brightness and jitter are
            // applied to it as a whole. Multiplying by the current opacity keeps what the caller
            // set, and the cap stops a bright jitter from going over 1.
            p.setOpacity(p.opacity() * std::min(v * c.brightness * c.jitter, 1.0));
            fieldGlassCard(p, size, r, newest, l);
            p.restore();
        }
        if (!labelled)
            continue;
        const StarEntry& e = entries[c.entry];
        if (!e.sizeText.isEmpty()) {
            p.setFont(axisBold);
            p.setPen(white((newest ? 0.95 : 0.62) * v));
            // The box is 200 wide and centred on the card, so a text may be wider than a narrow
            // card without being cut to it. The age stands 13 lower, in the same kind of box.
            p.drawText(QRectF(r.center().x() - 100, g + 7, 200, 14), Qt::AlignHCenter | Qt::AlignTop, e.sizeText);
        }
        if (!e.ageText.isEmpty()) {
            p.setFont(axis);
            p.setPen(white((newest ? 0.7 : 0.38) * v));
            p.drawText(QRectF(r.center().x() - 100, g + 20, 200, 14), Qt::AlignHCenter | Qt::AlignTop, e.ageText);
        }
    }
    if (!labelled)
        return;
    // Holds the newest card's pill, if it has one, for the collision test of the largest entry's
    // pill below.
    QList<QRectF> placed;
    const StarEntry& newestEntry = entries[L.newest];
    if (!newestEntry.name.isEmpty()) {
        const QRectF pill = fieldCallout(p, W, cx, newestRect, newestEntry, v, false, tone(l, l.lit, 0.8 * v), 1);
        placed.append(pill);
        if (!l.solid) {
            // The stem joins the pill to the card's top edge, so it needs the rectangle that the
            // callout returned after clamping.
            p.strokePath(polyline({{cx, pill.bottom()}, {cx, newestRect.top() - 1}}),
                         QPen(linear({0, pill.bottom()}, {0, newestRect.top()}, {{0, tone(l, l.lit, 0.7 * v)}, {1, tone(l, l.core, 0.95 * v)}}), 1, Qt::SolidLine, Qt::RoundCap));
            const QPointF dot(cx, newestRect.top() - 1);
            p.fillPath(circle(dot, 3.5), radial(dot, 3.5, {{0, tone(l, l.core, 0.95 * v)}, {1, tone(l, l.halo, 0)}}));
        }
    }
    const StarEntry& largest = entries[L.largest];
    // One entry can be both newest and largest; it then keeps the single pill drawn above.
    if (largest.id == newestEntry.id || largest.name.isEmpty())
        return;
    // The largest entry need not have a card in this layout. In that case the loop ends without a
    // match and no second pill is drawn.
    for (const StarCard& c : L.cards) {
        if (entries[c.entry].id != largest.id)
            continue;
        // Measured first, then drawn only if it stays clear of the newest pill grown by 3 sideways
        // and 2 up and down. The newest one wins: if its right edge is at 100, a pill on the same
        // level starting at 102 is dropped and one at 104 is drawn.
        const QRectF pill = fieldCallout(p, W, c.rect.center().x(), c.rect, largest, v, true, {}, 0);
        for (const QRectF& other : placed)
            if (other.adjusted(-3, -2, 3, 2).intersects(pill))
                return;
        fieldCallout(p, W, c.rect.center().x(), c.rect, largest, v, false, tone(l, l.halo, 0.4 * v), 0.8);
        return;
    }
}

// Light traces from the tree's routes, each drawn with its tag, end and start before the next
// route. They are skipped on a solid palette, where the additive glow has no place in this
// drawing.
void pictureTree(QPainter& p, QSizeF size, ArtRoutes::TreeKind kind, const QRectF& box, double strength, double reachScale,
                 const QList<QRectF>& clear, const ElementStyle& style)
{
    const DashboardLight& l = style.light;
    if (!(size.width() > 80 && size.height() > 80) || !(box.width() > 20) || l.solid)
        return;
    const double s = unit(strength);
    const QPointF c = box.center();
    // A scale that is not finite is taken as 0 for the measures.
    const ArtRoutes::TreeMeasures m = ArtRoutes::treeMeasures(box, std::isfinite(reachScale) ? reachScale : 0);
    const double D = m.reach;
    fieldBackdropGlow(p, size, box, s, l);
    const auto routes = ArtRoutes::treeRoutes(kind, box);
    fieldTraceLayer(p, size, s, clear, [&](QPainter& q) {
        for (int i = 0; i < routes.size(); ++i) {
            const QPainterPath path = ArtRoutes::rounded(routes[i], m.cornerRadius);
            fieldTrace(q, size, path, c, D, l, 0.5, 5.5, 2.4);
            // Every second route, beginning with the first, carries a tag at 0.55 of its length.
            // Tags faded to 0.02 or less are not worth painting.
            if (i % 2 == 0) {
                const QPointF t = ArtRoutes::pointAlong(path, 0.55, routes[i].first());
                const double f = ArtRoutes::reachFade(t, c, D);
                if (f > 0.02)
                    fieldTag(q, t, f, l);
            }
            const QPointF e = routes[i].last();
            const double fade = ArtRoutes::reachFade(e, c, D);
            // At a reach scale of 1 or more the route ends keep at least 0.1, so they stay faintly
            // visible beyond the reach; below 1 they fade out fully. A fade of 0.04 stays 0.04 at
            // a scale of 0.8 but becomes 0.1 at 1.
            const double g = reachScale < 1 ? fade : (fade > 0 ? std::max(fade, 0.1) : 0.1);
            q.fillPath(circle(e, 14), radial(e, 14, {{0, tone(l, l.lit, 0.5 * g)}, {1, tone(l, l.halo, 0)}}));
            q.strokePath(polyline({{e.x(), e.y() - 6}, {e.x(), e.y() + 6}}), fieldPen(tone(l, l.core, 0.85 * g), 2, Qt::RoundCap, Qt::MiterJoin));
            const QPointF b = routes[i].first();
            const double f = ArtRoutes::reachFade(b, c, D);
            // The last route is the one whose starting tick lies flat; the others have an upright
            // tick.
            if (f > 0.02)
                fieldTerminal(q, b, 1.2 * m.unit, 0.5 * f, 0.95 * f, i == routes.size() - 1, l);
        }
    });
}

// Cords around a picture over a dotted ground, each with a tag and, where there is room for it, a
// small blurred card at its end. The start terminals come after all the cords, so no later cord
// covers them.
void pictureBranches(QPainter& p, QSizeF size, const QRectF& box, double strength, const QList<QRectF>& clear, const ElementStyle& style)
{
    const DashboardLight& l = style.light;
    if (!(size.width() > 80 && size.height() > 80) || !(box.width() > 20) || l.solid)
        return;
    const double s = unit(strength);
    const QPointF c = box.center();
    const ArtRoutes::CordMeasures m = ArtRoutes::cordMeasures(box);
    const double D = m.reach, W = box.width();
    fieldBackdropGlow(p, size, box, s, l);
    const auto cords = ArtRoutes::cords(size, box);
    fieldTraceLayer(p, size, s, clear, [&](QPainter& q) {
        QPainterPath dots;
        // A 14 px lattice starting half a step in. Dots outside the reach would get a transparent
        // colour anyway, so leaving them out only keeps the path small.
        for (double y = 7; y < size.height(); y += 14)
            for (double x = 7; x < size.width(); x += 14)
                if (std::hypot(x - c.x(), y - c.y()) < D)
                    dots.addRect(QRectF(x - 0.5, y - 0.5, 1.1, 1.1));
        q.fillPath(dots, fieldReach(c, D, white(1), 0.16));
        for (const auto& cord : cords) {
            const QPainterPath path = ArtRoutes::rounded(cord, m.cornerRadius);
            fieldTrace(q, size, path, c, D, l, 0.55, 6, 2.6);
            const QPointF t = ArtRoutes::pointAlong(path, 0.62, cord.first());
            const double f = ArtRoutes::reachFade(t, c, D);
            if (f > 0.01)
                fieldTag(q, t, f, l);
            // The result is optional: a cord can end without a card, and the clearance rectangles
            // are part of that decision.
            if (const auto card = ArtRoutes::cordCard(size, box, cord.last(), clear)) {
                // One fade for the whole card, taken at its centre, so the card is evenly lit
                // instead of dimming across its width.
                const double o = ArtRoutes::reachFade(card->center(), c, D);
                TilePainting::blurred(q, size, 1.2, [&](QPainter& b) {
                    const QPainterPath shape = roundedRect(*card, 10);
                    b.fillPath(shape, white(0.21 * o));
                    b.strokePath(shape, QPen(tone(l, l.lit, o), 1));
                    const double G = card->width(), ch = card->height();
                    // A block and a bar, placed as fractions of the card. On a card 100 x 40 the
                    // block runs from 14 to 36 and is 12.8 high, and the bar runs from 44 to 84
                    // and is 4 high. The 1.4 is clamped inside tone(), so the block is at full
                    // opacity once `o` reaches about 0.71.
                    b.fillPath(roundedRect({card->left() + 0.14 * G, card->center().y() - 0.16 * ch, 0.22 * G, 0.32 * ch}, 3), tone(l, l.halo, 1.4 * o));
                    b.fillPath(roundedRect({card->left() + 0.44 * G, card->center().y() - 0.1 * ch, 0.4 * G, 0.1 * ch}, 2), white(0.7 * o));
                });
            }
        }
        const struct {
            QPointF at;
            bool horizontal;
        } starts[] = {{cords[0].first(), true}, {cords[2].first(), false}, {cords[1].first(), true}};
        // The table above indexes cords 0 to 2, so the cord layout has to supply at least three.
        // Cord 2 is the one with an upright tick.
        for (const auto& start : starts) {
            const double j = ArtRoutes::reachFade(start.at, c, D);
            if (j > 0.01)
                fieldTerminal(q, start.at, 0.26 * W, 0.6 * j, 0.95 * j, start.horizontal, l);
        }
    });
}

// Two glass panels with two table sheets in front, drawn in fixed design units and scaled to the
// zone. On a solid palette the grid and the light streak go, and the panels become opaque plates
// with a thin outline.
void fileStack(QPainter& p, QSizeF size, const QRectF& zone, double strength, const ElementStyle& style)
{
    if (!(size.width() > 40 && size.height() > 40 && zone.width() > 30 && zone.height() > 30))
        return;
    const DashboardLight& l = style.light;
    const double s = unit(strength);
    // Fits a 391 x 381 picture into the zone against its top and right edges. A zone of 300 x 200
    // gives a width of about 205 and u of about 0.52, with the spare width left on the left side.
    const double aw = std::min(zone.width(), zone.height() * 391 / 381);
    const QRectF art(zone.right() - aw, zone.top(), aw, aw * 381 / 391);
    const double u = aw / 391;
    if (!(u > 0.05))
        return;
    if (!l.solid) {
        const double F = std::max(150 * u, 34.0);
        QPainterPath grid;
        // The remainder makes one grid line pass through the picture's centre: with the centre at
        // 250 and F = 78 the lines stand at 16, 94, 172 and 250. The rows are placed the same way.
        for (double x = std::fmod(art.center().x(), F); x < size.width(); x += F) {
            grid.moveTo(x, 0);
            grid.lineTo(x, size.height());
        }
        for (double y = std::fmod(art.center().y(), F); y < size.height(); y += F) {
            grid.moveTo(0, y);
            grid.lineTo(size.width(), y);
        }
        masked(p, size, [&](QPainter& q) { q.strokePath(grid, QPen(white(0.1 * s), 0.6)); }, [&](QPainter& m) {
            // Only the alpha of the mask counts, so black here does not darken the grid; it keeps
            // it whole at the picture's centre and fades it to nothing at the radius.
            m.fillRect(QRectF(QPointF(0, 0), size), radial(art.center(), 0.8 * std::max(size.width(), size.height()),
                                                          {{0, black(1)}, {0.5, black(0.45)}, {1, black(0)}}));
        });
    }
    p.save();
    p.translate(art.topLeft());
    p.scale(u, u);
    // The design coordinates run in x from 95, the front sheet's offset, to 486, the back panel's
    // right edge (138 + 348). That is the 391 used for the scale; the shift brings 95 to the
    // picture's left edge.
    p.translate(-95, 0);
    const struct {
        QRectF rect;
        double radius, fill, halo, sheen, edge;
    } panels[] = {{{138, 0, 348, 343}, 54, 0.165, 0.0605, 0.121, 0.4125}, {{132, 60, 284, 254}, 46, 0.3, 0.11, 0.22, 0.75}};
    for (const auto& panel : panels) {
        const QRectF r = panel.rect;
        const QPainterPath shape = roundedRect(r, panel.radius);
        if (l.solid) {
            p.fillPath(shape, plain(l.deep.hex));
            // Pen widths are divided by `u` because the painter is scaled by it; this one comes
            // out 1 wide on the canvas at any picture size.
            p.strokePath(shape, QPen(tone(l, l.lit, 0.5), 1 / u));
            continue;
        }
        p.fillPath(shape, linear(r.topLeft(), {0.9 * r.right(), r.bottom()}, {{0, tone(l, l.lit, panel.fill * s)}, {0.45, tone(l, l.halo, panel.halo * s)}, {1, tone(l, l.deep, 0.02 * s)}}));
        p.save();
        p.setClipPath(shape, Qt::IntersectClip);
        p.fillRect(QRectF(r.left(), r.top(), r.width(), r.height() / 2), linear({0, r.top()}, {0, r.top() + r.height() / 2}, {{0, white(panel.sheen * s)}, {1, white(0)}}));
        p.restore();
        p.strokePath(shape, QPen(even(r.topLeft(), {r.left() + 0.2 * r.width(), r.bottom()}, {tone(l, l.core, panel.edge * s), tone(l, l.lit, 0.18 * s), tone(l, l.lit, 0)}), 1.1 / u));
    }
    if (!l.solid)
        TilePainting::blurred(p, size, 9, [&](QPainter& q) {
            q.fillPath(roundedRect({40, 52, 330, 16}, 8), even({40, 0}, {370, 0}, {white(0), tone(l, l.core, 0.5 * s), white(0)}));
        });
    // Gives the sheet painter the same conversion, from a width on the canvas to one in design
    // units.
    const auto lw = [u](double x) { return x / u; };
    // The back sheet goes first, because the front one partly covers it.
    for (const auto& [offset, front] : {std::pair{QPointF(191, 94), false}, std::pair{QPointF(95, 126), true}}) {
        p.save();
        p.translate(offset);
        GlassGlyphPainter::sheet(p, size, {190, 255}, front, GlassGlyphPainter::SheetContent::table, false, l, s, lw);
        p.restore();
    }
    p.restore();
}

// A corner grid and glow, a scrim, then the picture or glyph, all clipped to the rounded plate.
// The image parameter is called `pic` because one called `picture` would hide the function of that
// name used below.
void healthPlate(QPainter& p, QSizeF size, const HealthPlateArt& art, double cornerRadius, const QImage& pic, const ElementStyle& style)
{
    const double w = size.width(), h = size.height();
    if (!(w > 8 && h > 8))
        return;
    const DashboardLight& l = style.light;
    const double s = unit(art.strength);
    // The grid keeps 0.45 of its opacity at strength 0 and reaches its full value at 1; the glow
    // and the picture have similar floors.
    const double k = 0.45 + 0.55 * s;
    // The glow, the picture and the glyph share the centre (cx, 54). Their rectangles are written
    // out separately, so moving one means moving the others.
    const double cx = w - 58;
    p.save();
    p.setClipPath(roundedRect(QRectF(0, 0, w, h), cornerRadius), Qt::IntersectClip);
    if (!l.solid) {
        const double E = std::min(0.62 * w, 190.0);
        // The grid covers a square in the top right corner, 4 past the fade radius, so its cut
        // edge falls where the gradient is already transparent. For w = 200, E is 124, F is 72 and
        // G is 128.
        const double F = w - E - 4, G = E + 4;
        QPainterPath lines, dots;
        int i = 0;
        for (double x = w; x > F; x -= 13, ++i) {
            lines.moveTo(x, 0);
            lines.lineTo(x, G);
            int j = 0;
            // `i` and `j` count columns and rows from the corner; dots stand where both are even,
            // which puts them 26 apart.
            for (double y = 0; y < G; y += 13, ++j)
                if (i % 2 == 0 && j % 2 == 0)
                    dots.addEllipse(QPointF(x, y), 1.2, 1.2);
        }
        for (double y = 0; y < G; y += 13) {
            lines.moveTo(w, y);
            lines.lineTo(F, y);
        }
        p.strokePath(lines, QPen(radial({w, 0}, E, {{0, white(0.22 * k)}, {0.45, white(0.11 * k)}, {1, white(0)}}), 0.6));
        p.fillPath(dots, radial({w, 0}, E, {{0, plain(l.lit.hex, 0.7 * k)}, {0.45, plain(l.lit.hex, 0.35 * k)}, {1, plain(l.lit.hex, 0)}}));
        QRadialGradient glow(QPointF(cx, 54), 78);
        glow.setStops(l.glow(0.25 + 0.5 * s));
        p.fillPath(circle({cx, 54}, 78), glow);
    }
    QColor scrim = own(l, l.scrim);
    // Copied from the scrim before its alpha is lowered, so both stops have the same colour and
    // the lower part of the plate fades in by alpha alone.
    QColor clear = scrim;
    clear.setAlphaF(0);
    scrim.setAlphaF(scrim.alphaF() * 0.55f);
    p.fillRect(QRectF(0, 0.45 * h, w, 0.55 * h), linear({0, 0.45 * h}, {0, h}, {{0, clear}, {1, scrim}}));
    const double a = 0.35 + 0.65 * s;
    // A solid palette gets the glyph even when there is a picture, as does a plate without one.
    // The two have nearly the same size, 91.52 against 88.
    if (!l.solid && !pic.isNull()) {
        picture(p, pic, QRectF(cx - 45.76, 8.24, 91.52, 91.52), a);
    } else {
        const ElementStyle glyphStyle = style;
        GlassGlyphPainter::draw(p, size, HealthArt::glyph(art.mini), QRectF(cx - 44, 10, 88, 88), a, glyphStyle);
    }
    p.restore();
}

void picture(QPainter& p, const QImage& image, const QRectF& rect, double strength)
{
    if (image.isNull() || rect.isEmpty())
        return;
    const double ratio = double(image.width()) / std::max(image.height(), 1);
    // Fits the width first and switches to the height if that is too tall. An image of 200 x 100
    // in a square of 91.52 becomes 91.52 x 45.76; one of 100 x 200 becomes 45.76 x 91.52.
    QSizeF fit(rect.width(), rect.width() / ratio);
    if (fit.height() > rect.height())
        fit = QSizeF(rect.height() * ratio, rect.height());
    const QRectF target(rect.center().x() - fit.width() / 2, rect.center().y() - fit.height() / 2, fit.width(), fit.height());
    p.save();
    // With a screen blend black pixels leave the canvas as it is and brighter ones lighten it, so
    // a picture on a black ground shows no box around it.
    p.setCompositionMode(QPainter::CompositionMode_Screen);
    p.setOpacity(p.opacity() * unit(strength));
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, image);
    p.restore();
}

} // namespace qm::FieldPainters
