/*
 * Computes and paints the ripple as a pure function of reach, progress and palette, with no state
 * between frames. layers() turns a progress value into up to four radial gradients: a wide glow, a
 * ring, a fainter echo of that ring and a brief flash at the centre. draw() then adds them onto
 * the painter around one origin. Colours come from the accent ramp, and the palette's strength
 * scales every layer's alpha.
 */
#include "Views/Duplicates/DuplicateRevealField.h"

#include "Core/Appearance/AccentPalette.h"
#include "Core/Appearance/AppearanceDial.h"
#include "Core/Settings/AppSettings.h"

#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qm {

namespace {

// The clamp keeps the computed alpha within the range QColor accepts.
QColor duplicateRevealAt(QColor colour, double alpha)
{
    colour.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
    return colour;
}

// Eases in and out with no slope at either end: 0 gives 0, 0.5 gives 0.5, 1 gives 1. Callers keep
// x between 0 and 1.
double duplicateRevealSmoothstep(double x) { return x * x * (3 - 2 * x); }

// The ring of light: opens within the first 14 % of its phase, its bright band narrowing as it grows,
// squeezed into a slight ellipse that is round again at the end.
void duplicateRevealRing(QList<RevealLayer>& out, RevealLayer::Kind kind, double reach, double t, double q,
                         double alpha, const RevealPalette& palette)
{
    // Too faint to see, so the layer is left out; written as a negation, the test also drops NaN.
    if (!(alpha > 0.002))
        return;
    const double g = duplicateRevealSmoothstep(std::min(t / 0.14, 1.0));
    // The band width shrinks from 0.34 to 0.14 of the radius over the phase.
    const double w = 0.34 - 0.2 * t;
    // At t = 0.5 the stretch is about 0.021, so the ring is some 2 % wider and 2 % flatter than a
    // circle. The factor q takes it to zero at the end.
    const double k = q * 0.045 * std::sin(1.2 * std::numbers::pi * t);
    RevealLayer ring;
    ring.kind = kind;
    // Growth is fast, then slows: halfway through, the ring already has about 85 % of its reach.
    // The floor of 1 keeps the gradient's radius positive at the very start.
    ring.radius = std::max(reach * g * (1 - std::pow(q, 2.7)), 1.0);
    ring.scaleX = 1 + k;
    ring.scaleY = 1 - k;
    // At the start the inner stops sit near 0.42, 0.66 and 0.88, leaving the middle clear and the
    // brightest band just inside the edge. The small rising floors keep the stops in order should
    // the widths ever be made larger.
    ring.stops = {{0, Qt::transparent},
                  {std::max(1 - 1.7 * w, 0.001), duplicateRevealAt(palette.deep, alpha * 0.035)},
                  {std::max(1 - w, 0.002), duplicateRevealAt(palette.mid, alpha * 0.1)},
                  {std::max(1 - 0.34 * w, 0.003), duplicateRevealAt(palette.light, alpha * 0.19)},
                  {1, duplicateRevealAt(palette.lightest, alpha * 0.09)}};
    out.append(ring);
}

} // namespace

RevealPalette RevealPalette::fromRamp(const QList<QColor>& ramp)
{
    RevealPalette p;
    if (ramp.isEmpty())
        return p;
    // A short ramp repeats its last colour: with four entries, lightest, light and mid all take
    // index 3 and deep takes index 2. An empty ramp keeps the default palette.
    const qsizetype last = ramp.size() - 1;
    p.lightest = ramp[std::min<qsizetype>(last, 5)];
    p.light = ramp[std::min<qsizetype>(last, 4)];
    p.mid = ramp[std::min<qsizetype>(last, 3)];
    p.deep = ramp[std::min<qsizetype>(last, 2)];
    return p;
}

// Settings are read on each call, so a new accent or intensity shows in the next frame painted.
RevealPalette RevealPalette::current()
{
    const AppSettings& settings = AppSettings::shared();
    const AccentPalette palette =
        AccentPalette::resolve(settings.accent(), ColourDial::fromSetting(settings.colorIntensity()));
    return fromRamp(palette.ambienceRamp);
}

QList<RevealLayer> DuplicateRevealField::layers(double reach, double progress, const RevealPalette& palette)
{
    QList<RevealLayer> out;
    const double p = progress;
    // Both ends are excluded: nothing is drawn before the start or once progress reaches 1, and
    // NaN is refused too.
    if (!(p > 0 && p < 1))
        return out;
    const double s = palette.strength;
    const double q = 1 - p;

    const double glowAlpha = s * 0.055 * std::pow(q, 0.85);
    if (glowAlpha > 0.002) {
        RevealLayer glow;
        glow.kind = RevealLayer::Kind::glow;
        // The glow stops growing at 92 % of the reach while its alpha fades to nothing.
        glow.radius = std::max(reach * (1 - std::pow(q, 1.5)) * 0.92, 1.0);
        glow.stops = {{0, duplicateRevealAt(palette.light, glowAlpha)},
                      {0.42, duplicateRevealAt(palette.mid, glowAlpha * 0.55)},
                      {0.74, duplicateRevealAt(palette.deep, glowAlpha * 0.18)},
                      {1, Qt::transparent}};
        out.append(glow);
    }

    duplicateRevealRing(out, RevealLayer::Kind::ring, reach, p, q, s * std::pow(q, 1.25), palette);

    // The echo starts 16 % into the play and is stretched to finish together with it: progress
    // 0.58 gives a phase of 0.5. Its alpha is 42 % of what the main ring has at the same phase.
    const double t2 = (p - 0.16) / 0.84;
    if (t2 > 0 && t2 < 1) {
        const double q2 = 1 - t2;
        duplicateRevealRing(out, RevealLayer::Kind::echo, reach, t2, q2, s * std::pow(q2, 1.25) * 0.42, palette);
    }

    // The flash has a fixed size regardless of reach, growing from 7 to 33 while it fades. At
    // progress 0.11 its radius is 20.
    if (p < 0.22) {
        const double u = p / 0.22;
        const double alpha = s * std::pow(1 - u, 1.7) * 0.16;
        RevealLayer flash;
        flash.kind = RevealLayer::Kind::flash;
        flash.radius = 7 + 26 * u;
        flash.stops = {{0, duplicateRevealAt(palette.lightest, alpha)},
                       {0.45, duplicateRevealAt(palette.light, alpha * 0.5)},
                       {1, Qt::transparent}};
        out.append(flash);
    }
    return out;
}

void DuplicateRevealField::draw(QPainter& painter, QPointF origin, double reach, double progress,
                                const RevealPalette& palette)
{
    const QList<RevealLayer> all = layers(reach, progress, palette);
    if (all.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Plus adds colours together, so overlapping layers brighten instead of covering one another.
    // The outer save and restore hand the caller's mode back afterwards.
    painter.setCompositionMode(QPainter::CompositionMode_Plus);
    painter.setPen(Qt::NoPen);
    for (const RevealLayer& layer : all) {
        QRadialGradient shade(QPointF(0, 0), layer.radius);
        for (const RevealLayer::Stop& stop : layer.stops)
            shade.setColorAt(std::clamp(stop.location, 0.0, 1.0), stop.colour);
        // Each layer gets its own saved state, or the stretches would pile up. Moving to the
        // origin before scaling keeps the centre fixed, and since the gradient is centred on zero
        // it is squeezed along with the ellipse.
        painter.save();
        painter.translate(origin);
        painter.scale(layer.scaleX, layer.scaleY);
        painter.setBrush(shade);
        painter.drawEllipse(QPointF(0, 0), layer.radius, layer.radius);
        painter.restore();
    }
    painter.restore();
}

} // namespace qm
