/*
 * Builds one surface's finish as three transparent images (structure, lights, rim) and lays them
 * over the caller's painter in that order. Blurred and ringed steps share one helper, which draws
 * coverage into an alpha mask, blurs it if asked, colours it and composites it onto the image.
 * Drawing happens in points with the surface offset by the margin, and the scale factor turns
 * points into pixels. paint() gives each image a reduced key holding the inputs that should cause
 * a redraw, so a moving light need not rebuild the structure. An input newly read by a drawing
 * must also reach that drawing's key, or a stale image stays on screen.
 */
#include "Core/Appearance/GlassCanvas.h"

#include "Core/Appearance/GlassTexture.h"
#include "Core/Appearance/ShadowBlur.h"
#include "Core/Appearance/SurfacePath.h"

#include <QConicalGradient>
#include <QPainter>
#include <QRadialGradient>

#include <cmath>
#include <functional>
#include <numbers>

namespace qm {

namespace {

using MaskDraw = std::function<void(QPainter&)>;

QSize pixelsOf(const QSizeF& size, double scale)
{
    // Rounding up keeps a fractional size from losing its last row or column: 100.5 points at
    // scale 1 gives 104.5, hence 105 pixels.
    return {int(std::ceil((size.width() + 2 * GlassCanvas::margin) * scale)),
            int(std::ceil((size.height() + 2 * GlassCanvas::margin) * scale))};
}

QImage blank(const QSizeF& size, double scale)
{
    QImage image(pixelsOf(size, scale), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, so it must be cleared before anything is blended
    // onto it.
    image.fill(Qt::transparent);
    return image;
}

QPainterPath outline(const GlassCanvas::Inputs& in)
{
    // The margin offset matches blank(), leaving room on each side for strokes that spill past the
    // edge.
    return SurfacePath::make(QRectF(GlassCanvas::margin, GlassCanvas::margin, in.size.width(), in.size.height()),
                             in.radius, true);
}

// Draws `draw` as an alpha mask (white means fully covered), blurs it by `blur` points and lays it
// on `target` in `colour` with `mode`.
void layer(QImage& target, double scale, const QColor& colour, double blur, const MaskDraw& draw,
           QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver)
{
    QImage mask(target.size(), QImage::Format_Alpha8);
    mask.fill(0);
    {
        // The inner scope ends this painter before the mask is blurred and read; the mask must not
        // be altered while a painter is active on it.
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        draw(p);
    }
    // The blur is given in points, while the call receives half of it converted to pixels: a blur
    // of 1.4 at scale 2 passes 1.4.
    if (blur > 0)
        ShadowBlur::blurAlpha(mask, blur / 2.0 * scale);
    QImage tinted(target.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.fill(colour);
    {
        QPainter p(&tinted);
        // DestinationIn multiplies the flat colour by the mask's alpha, so the mask alone decides
        // the shape and the strength.
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawImage(0, 0, mask);
    }
    // Only one painter may be active on an image, so callers must have ended their own painter on
    // the target before calling this.
    QPainter p(&target);
    p.setCompositionMode(mode);
    p.drawImage(0, 0, tinted);
}

QPen pen(const QBrush& brush, double width)
{
    QPen out(brush, width);
    out.setJoinStyle(Qt::RoundJoin);
    return out;
}

// A conic ramp of white around `centre` peaking toward θ (or away from it), as alpha.
QBrush conic(double peak, double floor, double spread, QPointF centre, double theta, bool opposite)
{
    // Spread is the fraction of a full turn that is lit. A spread of 0.44 gives half = 0.22, so
    // the ramp leaves the floor at stop 0.28, peaks at 0.5 and is back at 0.72. The clamp keeps
    // those stops strictly between 0 and 1 and apart from the peak.
    const double half = std::clamp(spread / 2.0, 0.02, 0.49);
    const double f = std::max(floor, 0.0005), p = std::max(peak, 0.0005);
    // Screen angles run clockwise (y down); Qt's conical gradient runs counter-clockwise, so the start
    // angle is negated. The stops are symmetric, so their order needs no mirroring.
    const double start = (opposite ? theta : theta - std::numbers::pi) * 180.0 / std::numbers::pi;
    // The peak sits at stop 0.5, half a turn from the start, which is why the facing case starts
    // at theta minus pi. For a light straight above, theta is -90 degrees, start is -270, Qt
    // receives 270 (down), and half a turn later the peak points up.
    QConicalGradient g(centre, -start);
    auto white = [](double a) { return QColor::fromRgbF(1, 1, 1, float(std::clamp(a, 0.0, 1.0))); };
    g.setColorAt(0, white(f));
    g.setColorAt(std::max(0.5 - half, 0.001), white(f));
    g.setColorAt(0.5, white(p));
    g.setColorAt(std::min(0.5 + half, 0.999), white(f));
    g.setColorAt(1, white(f));
    return g;
}

QColor white(double a) { return QColor::fromRgbF(1, 1, 1, float(std::clamp(a, 0.0, 1.0))); }
// Used for light colours, whose strength is carried by the mask; a translucent colour here would
// dim the light a second time.
QColor opaque(const QColor& c) { QColor o = c; o.setAlphaF(1); return o; }

// Everything outside the shape is cleared (antialiased edge).
void clipToShape(QImage& image, const QPainterPath& shape, double scale)
{
    QPainter clip(&image);
    clip.setRenderHint(QPainter::Antialiasing);
    clip.scale(scale, scale);
    clip.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    clip.fillPath(shape, Qt::white);
}

} // namespace

// Shared by paint() and drawLights(), so both agree on when the lights image is needed.
bool GlassCanvas::drawsLights(const Inputs& in)
{
    return !in.lights.isEmpty() && (in.material.lightInfluence > 0.001 || in.material.edgeInfluence > 0.001);
}

// Folding the three factors into one number lets paint() use it as part of the rim's key: doubling
// brightScale while halving the strength leaves the rim image valid.
double GlassCanvas::rimOpacity(const Inputs& in)
{
    return in.material.outerHighlight * in.brightScale * in.incidence.strength;
}

QImage GlassCanvas::drawStructure(const Inputs& in, double scale)
{
    QImage out = blank(in.size, scale);
    // Written as a negated comparison so that a NaN size is turned away along with surfaces of two
    // points or less; the result is then a blank image.
    if (!(in.size.width() > 2) || !(in.size.height() > 2))
        return out;
    const LiquidGlassMaterial& m = in.material;
    const QPainterPath path = outline(in);
    // A scales the light steps and D the dark ring, while S, the key light's strength, is applied
    // to the steps that depend on the light's direction.
    const double A = in.brightScale, D = in.shadeScale, S = in.incidence.strength, theta = in.incidence.radians();
    const double W = in.size.width(), H = in.size.height();
    const QPointF C(margin + W / 2, margin + H / 2);

    if (!in.rimOnly) { // sheen
        const double a = m.sheen * A * S;
        if (a > 0.001) {
            QPainter p(&out);
            p.scale(scale, scale);
            // The centre lies 0.58 of the side from the middle, just beyond the edge at 0.5. For a
            // 200 x 100 surface lit from the right (theta 0) it is at x = 218 with radius 52 + 24
            // = 76, so the sheen covers the surface from x = 142 to its right edge at 202.
            QRadialGradient g(QPointF(margin + W * (0.5 + 0.58 * std::cos(theta)), margin + H * (0.5 + 0.58 * std::sin(theta))),
                              0.52 * std::min(W, H) + 0.12 * std::max(W, H));
            g.setColorAt(0, white(a));
            g.setColorAt(0.45, white(0.3 * a));
            g.setColorAt(1, white(0.001));
            p.fillRect(QRectF(margin, margin, W, H), g);
        }
    }
    if (m.edgeDensity > 0.001) {
        const QColor tone = in.tone.color(1.0);
        // A stroke is centred on the outline, so a width of twice edgeDepth reaches edgeDepth
        // points inward.
        layer(out, scale, tone, 0.55 * m.edgeDepth,
              [&](QPainter& p) { p.strokePath(path, pen(white(m.edgeDensity), 2 * m.edgeDepth)); });
    }
    const double w = m.lensWidth;
    if (const double b = m.lensLight * A; b > 0.001)
        layer(out, scale, Qt::white, 1.1 * w, [&](QPainter& p) { p.strokePath(path, pen(white(b), 3.4 * w)); });
    if (const double c = m.lensShade * D; c > 0.001)
        layer(out, scale, Qt::black, 0.6 * w, [&](QPainter& p) {
            // The wide stroke reaches 2.4 w to each side of the outline and the erasing stroke
            // below removes the first 1 w. With w = 2 the dark ring lies 2 to 4.8 points inside
            // the edge. The erasing happens in the mask, before the blur, so earlier layers are
            // untouched and the ring's inner and outer borders both soften.
            p.strokePath(path, pen(white(c), 4.8 * w));
            p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
            p.strokePath(path, pen(QColor(255, 255, 255), 2 * w));
        });
    if (const double e = m.innerHighlight * A * S; e > 0.001)
        layer(out, scale, Qt::white, 0, [&](QPainter& p) {
            // The floor of 0.14 e keeps a faint line on the side away from the light, unlike the
            // specular arcs below, whose floor is close to zero.
            p.strokePath(path, pen(conic(e, 0.14 * e, 0.44, C, theta, false), 2 * m.innerHighlightWidth));
        });
    if (const double c = m.specular * A * S; c > 0.002) {
        const double sw = m.specularWidth;
        layer(out, scale, Qt::white, 0.8 * sw, [&](QPainter& p) {
            p.strokePath(path, pen(conic(c, 0.0008, m.specularSpread, C, theta, false), 2 * sw));
        });
        // The back reflection has 0.24 of the main arc's peak, sits half a turn away, and is wider
        // and softer. Its spread is capped at 0.9: a specularSpread of 0.32 gives 0.672, while 0.5
        // would give 1.05 and is held at 0.9.
        layer(out, scale, Qt::white, 1.7 * sw, [&](QPainter& p) {
            p.strokePath(path, pen(conic(0.24 * c, 0.0008, std::min(2.1 * m.specularSpread, 0.9), C, theta, true), 2.4 * sw));
        });
    }
    if (!in.rimOnly && m.microTexture > 0.0005) {
        QPainter p(&out);
        p.scale(scale, scale);
        p.setOpacity(m.microTexture);
        p.setClipPath(path);
        p.fillRect(QRectF(0, 0, W + 2 * margin, H + 2 * margin), QBrush(GlassTexture::cached()));
    }
    clipToShape(out, path, scale);
    return out;
}

QImage GlassCanvas::drawLights(const Inputs& in, double scale)
{
    QImage out = blank(in.size, scale);
    if (!(in.size.width() > 2) || !(in.size.height() > 2) || !drawsLights(in))
        return out;
    const LiquidGlassMaterial& m = in.material;
    const QPainterPath path = outline(in);
    const QPointF origin(margin, margin);
    if (m.lightInfluence > 0.001) {
        // Without additive blending the image is laid on normally and covers what lies beneath, so
        // the glow is halved.
        const double k = in.additiveLight ? 1.0 : 0.5;
        for (const ResolvedGlassLight& light : in.lights) {
            // Light rectangles are relative to the surface's top left corner, hence the shift by
            // the margin. A 40 x 20 light with reach 80 grows by 8 on each side to 56 x 36, gets a
            // corner of 16.2 and is blurred by 28 points.
            const QRectF grown = light.rect.translated(origin).adjusted(-0.1 * light.reach, -0.1 * light.reach,
                                                                         0.1 * light.reach, 0.1 * light.reach);
            const double corner = 0.45 * std::min(grown.width(), grown.height());
            const QPainterPath blob = SurfacePath::make(grown, corner, true);
            layer(out, scale, opaque(light.colour.color()), 0.35 * light.reach, [&](QPainter& p) {
                p.fillPath(blob, white(k * m.lightInfluence * light.strength));
            });
        }
    }
    if (m.edgeInfluence > 0.001) {
        // The edge catch stops after three lights, while the glow above uses the whole list. Lists
        // from GlassLightResolver::resolve() are sorted by strength, so these are the strongest.
        for (qsizetype i = 0; i < std::min<qsizetype>(3, in.lights.size()); ++i) {
            const ResolvedGlassLight& light = in.lights[i];
            double v = m.edgeInfluence * light.strength * (in.additiveLight ? 1.0 : 0.6);
            if (v <= 0.004)
                continue;
            layer(out, scale, opaque(light.colour.color()), 1.4, [&](QPainter& p) {
                // The radius is at least 28 points, so a light with a tiny reach still fades along
                // the edge and does not shrink to a dot.
                QRadialGradient g(light.rect.translated(origin).center(), std::max(light.reach, 28.0));
                g.setColorAt(0, white(v));
                g.setColorAt(0.5, white(0.4 * v));
                g.setColorAt(1, white(0.001));
                p.strokePath(path, pen(g, 3.5));
            });
        }
    }
    clipToShape(out, path, scale);
    return out;
}

QImage GlassCanvas::drawRim(const Inputs& in, double scale)
{
    QImage out = blank(in.size, scale);
    const double bright = rimOpacity(in);
    if (bright <= 0.001)
        return out;
    const QPainterPath path = outline(in);
    const QPointF C(margin + in.size.width() / 2, margin + in.size.height() / 2);
    layer(out, scale, Qt::white, 0, [&](QPainter& p) {
        // The stroke of width 2 straddles the outline; erasing the filled shape afterwards leaves
        // the outer point. The order matters, since erasing first would remove nothing.
        p.strokePath(path, pen(conic(bright, 0.1 * bright, 0.5, C, in.incidence.radians(), false), 2));
        p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        p.fillPath(path, QColor(255, 255, 255));
    });
    return out;
}

void GlassCanvas::paint(QPainter& painter, const Inputs& in, double scale)
{
    // Resets the two fields that drawStructure() does not read, so changes in the lights leave the
    // structure image valid.
    auto structureKey = [](Inputs i) { i.lights = {}; i.additiveLight = true; return i; };
    auto lightKey = [](const Inputs& i) {
        Inputs k;
        // Copies what drawLights() reads and leaves the rest at defaults, so tone, incidence and
        // the brightness scales do not redraw the lights.
        k.radius = i.radius; k.size = i.size; k.material = i.material; k.lights = i.lights; k.additiveLight = i.additiveLight;
        return k;
    };
    auto rimKey = [](const Inputs& i) {
        Inputs k;
        k.radius = i.radius; k.size = i.size;
        k.material.outerHighlight = rimOpacity(i); // the rim's opacity, shade (0) and angle
        k.material.outerShade = i.material.outerShade * i.shadeScale;
        k.incidence.degrees = i.incidence.degrees;
        return k;
    };
    auto refresh = [&](Cached& cache, const Inputs& key, const std::function<QImage()>& draw) {
        // Scale is compared as well because the images are in pixels; moving to a screen with
        // another scale redraws them.
        if (cache.valid && cache.key == key && cache.scale == scale)
            return;
        cache = {key, scale, draw(), true};
        ++m_redraws;
    };
    refresh(m_structure, structureKey(in), [&] { return drawStructure(in, scale); });
    const bool lights = drawsLights(in);
    // With no lights to draw, the old image and key are kept, so the same lights coming back need
    // no redraw.
    if (lights)
        refresh(m_lights, lightKey(in), [&] { return drawLights(in, scale); });
    refresh(m_rim, rimKey(in), [&] { return drawRim(in, scale); });

    // The target starts at minus the margin, which puts the surface's own top left corner at the
    // painter's origin.
    const QRectF target(-margin, -margin, in.size.width() + 2 * margin, in.size.height() + 2 * margin);
    painter.drawImage(target, m_structure.image);
    if (lights) {
        // The saved state confines the Plus mode to the lights; otherwise the rim and the caller's
        // later drawing would be added too.
        painter.save();
        if (in.additiveLight)
            painter.setCompositionMode(QPainter::CompositionMode_Plus);
        painter.drawImage(target, m_lights.image);
        painter.restore();
    }
    painter.drawImage(target, m_rim.image);
}

} // namespace qm
