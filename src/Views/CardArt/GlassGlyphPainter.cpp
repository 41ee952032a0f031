/*
 * Draws one small glass picture inside a rectangle by layering translucent fills, gradients and
 * strokes over a lit stage. draw scales the painter to a design box 100 units wide, paints the
 * stage and its shelf, then shrinks the painter again and hands over to glyphObject, which picks
 * the shapes for the requested glyph. GlyphPath builds the outlines, and GlyphInk carries the
 * painter, palette, strength and unit size that the helpers share. The two file glyphs go through
 * sheet, which other code can also call with its own size and line-width function. A solid palette
 * takes a plainer route through these steps: flat base fills and no blurred layers.
 */
#include "GlassGlyphPainter.h"

#include "CardArtPaint.h"
#include "TilePainting.h"

#include <cmath>

namespace qm::GlassGlyphPainter {

using namespace CardArtPaint;

namespace {

// A path from a start point and steps: a line to P, or a quadratic curve to P through C.
struct GlyphPath {
    // Building starts with moveTo because a QPainterPath without one would draw its first segment
    // from (0, 0).
    QPainterPath path;
    explicit GlyphPath(QPointF start) { path.moveTo(start); }
    GlyphPath& to(QPointF p)
    {
        path.lineTo(p);
        return *this;
    }
    // The end point comes first and the control point second, the reverse of quadTo's order, so
    // swapping the arguments still compiles but bends the outline wrongly.
    GlyphPath& curve(QPointF p, QPointF via)
    {
        path.quadTo(via, p);
        return *this;
    }
    // Closes the path in place and returns a copy, so this belongs at the end of a chain of steps.
    QPainterPath closed()
    {
        path.closeSubpath();
        return path;
    }
};

// Drawing context for one scale of the painter. It holds references to the painter and the
// palette, so it must not outlive the call that made it. `pt` is only right for the transform in
// force when the object was built; after a further scale a new GlyphInk is needed, which is why
// draw makes two.
struct GlyphInk {
    QPainter& p;
    QSizeF canvas;
    const DashboardLight& l;
    // W is the strength after unit(). k is 0.4 + 0.6 * W, so parts that use k keep 40% of their
    // light at strength 0, while parts that use W fade out with it.
    double W, k;
    double pt; // units per on-screen point
    bool solid;

    QColor at(const LightTone& t, double a) const { return tone(l, t, a); }
    // Widths are given in on-screen points and converted here, so a line keeps its thickness
    // whatever the glyph's size. In a rectangle 200 wide, s is 2 and pt is 0.5, so a 1-point line
    // is 0.5 units wide and the painter's scale brings it back to 1.
    QPen pen(const QBrush& brush, double points, Qt::PenCapStyle cap = Qt::FlatCap, Qt::PenJoinStyle join = Qt::MiterJoin) const
    {
        QPen pen(brush, points * pt, Qt::SolidLine, cap, join);
        pen.setMiterLimit(10);
        return pen;
    }
    void stroke(const QPainterPath& path, const QBrush& brush, double points, Qt::PenCapStyle cap = Qt::FlatCap,
                Qt::PenJoinStyle join = Qt::MiterJoin) const
    {
        p.strokePath(path, pen(brush, points, cap, join));
    }
    // Spans the path's own bounding box from top left to bottom right, so a narrow lid and a large
    // body each get the full run of colours.
    QLinearGradient diagonal(const QPainterPath& path, std::initializer_list<QColor> colours) const
    {
        const QRectF b = path.boundingRect();
        return even(b.topLeft(), b.bottomRight(), colours);
    }
    // Must be called before the shape itself is filled, since the blurred copy covers the same
    // area and should show only around it.
    void glow(const QPainterPath& path, double radius, double alpha) const
    {
        if (solid)
            return;
        // The radius is in design units, but the blur is asked for in the scale of the painter's
        // transform. m11 equals that scale only while the painter is not rotated; sheet, which may
        // be drawn turned, uses hypot instead.
        const double toPoints = p.transform().m11();
        TilePainting::blurred(p, canvas, radius * toPoints, [&](QPainter& q) { q.fillPath(path, at(l.halo, alpha * W)); });
    }
    // The glass body recipe, steps 2 to 5 (base, glaze, rim, gleam).
    void body(const QPainterPath& path, double depth = 0.35, double lift = 0.5, double gleam = -1) const
    {
        // A negative `gleam` selects the default of 0.95 * W; zero or more is taken as the final
        // alpha, so callers must multiply by W themselves.
        const double h = gleam < 0 ? 0.95 * W : gleam;
        p.fillPath(path, solid ? plain(l.deep.hex) : QColor::fromRgbF(0.035f, 0.035f, 0.045f, float(unit(0.95 * W))));
        p.fillPath(path, diagonal(path, {white(0.13 * W), white(0.03 * W), at(l.deep, depth * W)}));
        stroke(path, diagonal(path, {white(lift * W), white(0.12 * W), at(l.lit, 0.28 * W)}), 1.1);
        QList<QPointF> head;
        // The gleam follows the first 13% of the outline's length, in 17 samples from the path's
        // start point. Changing where an outline starts therefore moves its gleam. percentAtLength
        // is needed because pointAtPercent does not advance evenly along curves. An outline of
        // zero length gives no samples.
        const double length = path.length();
        for (int i = 0; i <= 16 && length > 0; ++i)
            head.append(path.pointAtPercent(path.percentAtLength(length * 0.13 * i / 16)));
        stroke(polyline(head), white(h), 2.2, Qt::RoundCap, Qt::RoundJoin);
    }
    void glassBody(const QPainterPath& path, double glowRadius, double glowAlpha) const
    {
        if (glowRadius > 0)
            glow(path, glowRadius, glowAlpha);
        body(path);
    }
};

QPainterPath glyphPolygon(std::initializer_list<QPointF> points)
{
    return polyline(QList<QPointF>(points), true);
}

// Paints one slab of the stage: a vertical gradient from `top` to `bottom`, a pool of light in the
// ellipse `light`, then the rim. `top` and `bottom` should match the outline's own extent, or the
// gradient ends short of it or runs past it. A solid palette gets one flat fill and an outline
// instead.
void glyphStagePiece(const GlyphInk& g, const QPainterPath& path, double top, double bottom, const QRectF& light,
                     double fill, double lightAlpha, double rim)
{
    const double W = g.W, k = g.k;
    if (g.solid) {
        g.p.fillPath(path, plain(g.l.deep.hex));
        g.stroke(path, g.at(g.l.lit, 0.5), 1);
        return;
    }
    g.p.fillPath(path, even({50, top}, {50, bottom}, {g.at(g.l.deep, 0.05 * W), white(fill * k), g.at(g.l.lit, lightAlpha * k)}));
    g.p.save();
    // The ellipse is wider than the part of the slab it should light, so it is cut to the outline.
    // Intersecting keeps whatever clip the caller had set, and the save and restore around it drop
    // the cut before the rim is stroked, which would otherwise lose its outer half.
    g.p.setClipPath(path, Qt::IntersectClip);
    QPainterPath ellipse;
    ellipse.addEllipse(light);
    g.p.fillPath(ellipse, radial(light.center(), 30, {{0, g.at(g.l.core, lightAlpha * k)}, {1, g.at(g.l.halo, 0)}}));
    g.p.restore();
    g.stroke(path, even({50, top}, {50, bottom}, {white(0.06 * W), white(0.18 * W), white(rim * k)}), 1);
}

QPainterPath glyphFolder()
{
    return GlyphPath({14, 30}).to({36, 30}).to({42, 37}).to({78, 37}).curve({84, 43}, {84, 37}).to({84, 74})
        .curve({78, 80}, {84, 80}).to({20, 80}).curve({14, 74}, {14, 80}).closed();
}

// The front panel ends at (84, 80), the lower right corner of glyphFolder's outline, so the two
// shapes must be changed together.
void glyphFlap(const GlyphInk& g)
{
    const QPainterPath flap = roundedRect({14, 44, 70, 36}, 7);
    g.p.fillPath(flap, even({14, 44}, {84, 80}, {white(0.18 * g.W), g.at(g.l.lit, 0.2 * g.W)}));
    g.stroke(flap, even({14, 44}, {84, 80}, {white(0.55 * g.W), white(0.1 * g.W)}), 1);
}

// Draws the object in its own 100-unit space, after draw has applied the 0.82 shrink. `s` is the
// outer scale without that shrink and is needed only to work out line widths for the sheet.
void glyphObject(const GlyphInk& g, GlassGlyph glyph, double s)
{
    QPainter& p = g.p;
    const double W = g.W;
    const DashboardLight& l = g.l;
    switch (glyph) {
    case GlassGlyph::heavyFile:
    case GlassGlyph::blankFile: {
        p.save();
        p.translate(21, 14);
        p.scale(0.36, 0.36);
        // On-screen points per sheet unit: the object's shrink, the sheet's shrink and the outer
        // scale multiplied together. With s = 2 this is 0.5904, so a 1-point line is stroked about
        // 1.69 sheet units wide. The 0.36 must match the scale call above and the 0.82 the one in
        // draw.
        const double unitToPoint = 0.82 * 0.36 * s;
        sheet(p, g.canvas, {190, 255}, true, glyph == GlassGlyph::heavyFile ? SheetContent::table : SheetContent::blank,
              glyph == GlassGlyph::blankFile, l, W, [unitToPoint](double x) { return x / unitToPoint; });
        p.restore();
        break;
    }
    case GlassGlyph::clock: {
        const QPainterPath face = circle({48, 52}, 32);
        g.glassBody(face, 7, 0.3);
        for (int i = 0; i < 12; ++i) {
            // Angles run anticlockwise from three o'clock, as y is subtracted. Every third tick
            // (3, 12, 9 and 6 o'clock) starts at radius 23 instead of 26; all end at 29, inside
            // the face's radius of 32.
            const double t = i * M_PI / 6;
            const bool major = i % 3 == 0;
            const double from = major ? 23 : 26;
            QPainterPath tick;
            tick.moveTo(48 + from * std::cos(t), 52 - from * std::sin(t));
            tick.lineTo(48 + 29 * std::cos(t), 52 - 29 * std::sin(t));
            g.stroke(tick, major ? g.at(l.core, 0.95 * W) : white(0.4 * W), major ? 1.8 : 1, Qt::RoundCap);
        }
        g.stroke(polyline({{48, 52}, {35, 43}}), white(0.92 * W), 2.4, Qt::RoundCap);
        g.stroke(polyline({{48, 52}, {62, 35}}), g.at(l.core, 0.95 * W), 1.8, Qt::RoundCap);
        p.fillPath(circle({48, 52}, 3), g.at(l.core, 0.95 * W));
        break;
    }
    case GlassGlyph::tray: {
        const QPainterPath tray = GlyphPath({18, 56}).to({18, 72}).curve({26, 80}, {18, 80}).to({66, 80}).curve({74, 72}, {74, 80})
                                      .to({74, 56}).to({62, 56}).to({62, 66}).to({30, 66}).to({30, 56}).closed();
        g.body(tray);
        if (!g.solid) {
            // The arrow's tip is at y = 56, level with the tray's side walls and 10 units above
            // its inner floor at 66, so it seems to drop in without touching.
            const QPainterPath arrow = glyphPolygon({{42, 16}, {50, 16}, {50, 40}, {59, 40}, {46, 56}, {33, 40}, {42, 40}});
            g.glow(arrow, 5, 0.55);
            p.fillPath(arrow, even({46, 16}, {46, 56}, {g.at(l.core, W), g.at(l.lit, 0.85 * W)}));
            g.stroke(arrow, white(0.5 * W), 0.7);
        }
        break;
    }
    case GlassGlyph::emptyFolder:
    case GlassGlyph::project: {
        g.glassBody(glyphFolder(), 7, 0.3);
        glyphFlap(g);
        // Both folders share the body and flap. The empty one adds a small light and leaves the
        // switch here, so the badge below belongs to the project folder alone.
        if (glyph == GlassGlyph::emptyFolder) {
            p.fillPath(circle({49, 62}, 6), radial({49, 62}, 8, {{0, g.at(l.core, 0.7 * W)}, {1, g.at(l.halo, 0)}}));
            break;
        }
        if (!g.solid) {
            const QPainterPath badge = roundedRect({52, 52, 26, 26}, 8);
            g.glow(badge, 5, 0.6);
            p.fillPath(badge, even({52, 52}, {78, 78}, {g.at(l.core, 0.96 * W), g.at(l.halo, 0.96 * W)}));
            g.stroke(badge, white(0.55 * W), 0.8);
            QPainterPath chevrons = polyline({{62, 58}, {57, 65}, {62, 72}});
            // Both chevrons go into one path so that a single stroke draws them with the same pen.
            chevrons.addPath(polyline({{68, 58}, {73, 65}, {68, 72}}));
            g.stroke(chevrons, QColor::fromRgbF(0.06f, 0.05f, 0.16f, float(unit(0.92 * W))), 2, Qt::RoundCap, Qt::RoundJoin);
        }
        break;
    }
    case GlassGlyph::screen: {
        g.glassBody(roundedRect({12, 24, 74, 50}, 10), 7, 0.3);
        if (!g.solid) {
            QPainterPath lens;
            lens.addEllipse(QRectF(21, 32, 12, 12));
            g.glow(lens, 4, 0.8);
        }
        p.fillPath(circle({27, 38}, 4), g.at(l.core, 0.95 * W));
        QColor ring = g.at(l.lit, W);
        ring.setAlphaF(ring.alphaF() * 0.6f);
        g.stroke(circle({27, 38}, 7.5), ring, 0.9);
        p.fillPath(roundedRect({21, 62, 56, 3}, 1.5), white(0.18 * W));
        // The lit part covers 34 of the track's 56 units and ends at x = 55; the knob is centred
        // at 55.5 to hide that end, so the two move together.
        p.fillPath(roundedRect({21, 62, 34, 3}, 1.5), g.at(l.core, 0.95 * W));
        p.fillPath(circle({55.5, 63.5}, 3.5), white(0.95 * W));
        break;
    }
    case GlassGlyph::box: {
        if (!g.solid)
            g.glow(glyphPolygon({{18, 32}, {48, 48}, {48, 84}, {18, 68}, {78, 68}}), 8, 0.3);
        // The two side faces meet along the edge from (48, 48) to (48, 84). The left one gets the
        // stronger gleam, 0.57 * W against 0.38 * W, which makes the faces read as turned
        // different ways.
        g.body(glyphPolygon({{18, 32}, {48, 48}, {48, 84}, {18, 68}}), 0.4, 0.3, 0.57 * W);
        g.body(glyphPolygon({{48, 48}, {78, 32}, {78, 68}, {48, 84}}), 0.6, 0.2, 0.38 * W);
        const QPainterPath top = glyphPolygon({{48, 16}, {78, 32}, {48, 48}, {18, 32}});
        p.fillPath(top, even({48, 16}, {48, 48}, {white(0.32 * W), g.at(l.lit, 0.5 * W)}));
        g.stroke(top, white(0.6 * W), 1);
        QColor tape = g.at(l.core, 0.95 * W);
        tape.setAlphaF(tape.alphaF() * 0.7f);
        // Runs from the back corner across the lid and down the shared edge, so it has to come
        // after all three faces.
        g.stroke(polyline({{48, 16}, {48, 48}, {48, 84}}), tape, 2.2);
        break;
    }
    case GlassGlyph::bin: {
        const QPainterPath bin = GlyphPath({27, 38}).to({69, 38}).to({65, 76}).curve({59, 82}, {64, 82}).to({37, 82})
                                     .curve({31, 76}, {32, 82}).closed();
        if (!g.solid)
            g.glow(bin, 7, 0.28);
        g.body(bin);
        for (double x : {40.0, 48.0, 56.0})
            g.stroke(polyline({{x, 47}, {x, 72}}), white(0.28 * W), 1.6, Qt::RoundCap);
        // The lid is drawn over the bin with a brighter gleam than the default. 1.14 * W passes 1
        // once W exceeds about 0.88, hence the cap.
        g.body(roundedRect({22, 27, 52, 8}, 4), 0.35, 0.6, std::min(1.14 * W, 1.0));
        g.stroke(roundedRect({41, 19, 14, 8}, 3), g.at(l.core, 0.95 * W), 1.6);
        break;
    }
    }
}

} // namespace

void draw(QPainter& p, const QSizeF& canvas, GlassGlyph glyph, const QRectF& rect, double strength, const ElementStyle& style)
{
    // Written as a negated comparison so that a NaN width is rejected too.
    if (!(rect.width() > 8))
        return;
    const double s = rect.width() / 100;
    const double W = unit(strength);
    const DashboardLight& l = style.light;
    p.save();
    p.translate(rect.topLeft());
    p.scale(s, s);
    GlyphInk g{p, canvas, l, W, 0.4 + 0.6 * W, 1 / s, l.solid};

    const QPainterPath stage = GlyphPath({31, 66}).to({69, 66}).curve({71, 71}, {74, 66}).to({97, 88}).curve({92, 93}, {97, 93})
                                   .to({8, 93}).curve({3, 88}, {3, 93}).to({29, 71}).curve({31, 66}, {26, 66}).closed();
    // Painted from back to front: the stage, the shelf across it, then the object standing on
    // both.
    glyphStagePiece(g, stage, 66, 93, {26, 68.7, 48, 24.3}, 0.1, 0.3, 0.6);
    const QPainterPath shelf = GlyphPath({29, 58}).to({71, 58}).curve({73, 63}, {76, 58}).to({79, 58}).curve({74, 63}, {79, 63})
                                   .to({26, 63}).curve({21, 58}, {21, 63}).to({27, 63}).curve({29, 58}, {24, 58}).closed();
    glyphStagePiece(g, shelf, 58, 63, {26, 58.5, 48, 4.5}, 0.08, 0.24, 0.48);

    // Shrinking to 82 units leaves 9 on each side, so the object stays centred across the box. Its
    // base moves up as well: y = 80 in object space lands at 65.6, next to the stage's upper edge
    // at 66.
    p.translate(9, 0);
    p.scale(0.82, 0.82);
    GlyphInk object{p, canvas, l, W, g.k, 1 / (0.82 * s), l.solid};
    glyphObject(object, glyph, s);
    p.restore();
}

// Paints shadow or glow, paper, folded corner, border and then content, in that order. `front`
// only adds the shaded first column of the table. `ghost` swaps in the `good` tones and a dashed
// border. The corner roundings are a fixed 13 units, so `size` must be well above that for the
// outline to stay in shape.
void sheet(QPainter& p, const QSizeF& canvas, QSizeF size, bool front, SheetContent content, bool ghost,
           const DashboardLight& l, double s, const std::function<double(double)>& lw)
{
    const double w = size.width(), h = size.height();
    // The folded corner is a square of 37% of the width. For a sheet 190 wide, c is 70.3 and x0 is
    // 119.7, and the outline's diagonal runs from (119.7, 0) to (190, 70.3).
    const double c = 0.37 * w, x0 = w - c;
    const bool solid = l.solid;
    const QPainterPath outline = GlyphPath({13, 0}).to({x0, 0}).to({w, c}).to({w, h - 13}).curve({w - 13, h}, {w, h})
                                     .to({13, h}).curve({0, h - 13}, {0, h}).to({0, 13}).curve({13, 0}, {0, 0}).closed();
    // Length of the transformed x axis, which stays the true scale when the painter is rotated; at
    // a quarter turn m11 alone would be 0.
    const double toPoints = std::hypot(p.transform().m11(), p.transform().m12());
    if (!solid) {
        TilePainting::blurred(p, canvas, (ghost ? 14 : 10) * toPoints, [&](QPainter& q) {
            if (ghost) {
                q.fillPath(outline, tone(l, l.goodHalo, 0.45 * s));
            } else {
                q.translate(-10, 8);
                q.fillPath(outline, black(0.55 * s));
            }
        });
    }
    p.fillPath(outline, solid ? plain(l.deep.hex)
                              : (ghost ? QColor::fromRgbF(0.03f, 0.05f, 0.045f, float(unit(0.62 * s)))
                                       : QColor::fromRgbF(0.035f, 0.035f, 0.045f, float(unit(0.96 * s)))));
    p.fillPath(outline, ghost ? even({0, 0}, {0.6 * w, h}, {white(0.13 * s), tone(l, l.good, 0.06 * s), tone(l, l.good, 0.16 * s)})
                              : even({0, 0}, {0.6 * w, h}, {white(0.12 * s), white(0.03 * s), tone(l, l.deep, 0.35 * s)}));
    // The flap's closing edge is the same diagonal that cuts the outline, so it fills the space
    // beside the cut without crossing it.
    const QPainterPath fold = GlyphPath({x0, 0}).to({x0, c - 4}).curve({x0 + 4, c}, {x0, c}).to({w, c}).closed();
    p.fillPath(fold, even({x0, 0}, {w, c}, {white(0.14 * s), white(0.34 * s)}));
    p.strokePath(fold, QPen(white(0.28 * s), lw(0.8)));
    if (ghost) {
        QPen edge(even({0, 0}, {w, h}, {tone(l, l.good, 0.95 * s), tone(l, l.good, 0.4 * s)}), lw(1.4), Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
        edge.setMiterLimit(10);
        // Dash lengths are in pen widths for a QPen.
        const double width = std::max(lw(1.4), 1e-6);
        edge.setDashPattern({8 / width, 6 / width});
        p.strokePath(outline, edge);
    } else {
        p.strokePath(outline, QPen(even({0, 0}, {w, h}, {white(0.42 * s), white(0.14 * s), tone(l, l.lit, 0.2 * s)}), lw(1)));
    }
    if (content == SheetContent::blank)
        return;
    const QColor title = ghost ? tone(l, l.good, 0.95 * s) : tone(l, l.core, 0.96 * s);
    p.fillPath(roundedRect({0.105 * w, 0.065 * h, 0.42 * w, 9}, 4.5), title);
    p.fillPath(roundedRect({0.105 * w, 0.065 * h + 21, 0.21 * w, 9}, 4.5), title);
    const QRectF T(0.105 * w, 0.335 * h, 0.79 * w, 0.545 * h);
    const QColor line = tone(l, l.core, 0.8 * s);
    if (front)
        p.fillRect(QRectF(T.left(), T.top(), T.width() / 5, T.height()), white(0.13 * s));
    QPainterPath grid;
    // Four inner lines each way split the table into 5 by 5 cells; the first column is the one
    // shaded above, so its T.width() / 5 has to agree with this spacing.
    for (int k = 1; k <= 4; ++k) {
        grid.moveTo(T.left() + k * T.width() / 5, T.top());
        grid.lineTo(T.left() + k * T.width() / 5, T.bottom());
        grid.moveTo(T.left(), T.top() + k * T.height() / 5);
        grid.lineTo(T.right(), T.top() + k * T.height() / 5);
    }
    p.strokePath(grid, QPen(line, lw(0.9)));
    p.strokePath(roundedRect(T, 7), QPen(line, lw(1)));
}

} // namespace qm::GlassGlyphPainter
