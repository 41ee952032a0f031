/*
 * Converts light kinds to and from their stored names and works out which lights reach a surface.
 * For each source, resolve() measures the gap to the surface, derives a reach, fades the intensity
 * over that reach and drops what is too faint. The survivors get a display colour, are sorted by
 * strength and cut to the limit.
 */
#include "Core/Appearance/GlassLight.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {
// Indexed by the enum's integer value, so the order must match GlassLightKind, and the loop bound
// in glassLightKindFromRaw() must match the length.
const char* const kKindNames[] = {"content", "thumbnail", "chart", "accent", "pointer", "ambient"};
}

QString rawValue(GlassLightKind kind) { return QString::fromLatin1(kKindNames[int(kind)]); }

std::optional<GlassLightKind> glassLightKindFromRaw(const QString& raw)
{
    for (int i = 0; i < 6; ++i)
        if (raw == QLatin1String(kKindNames[i]))
            return GlassLightKind(i);
    return std::nullopt;
}

GlassRGB GlassLightResolver::display(const GlassRGB& colour)
{
    const auto hsb = colour.hsb();
    if (hsb.brightness < 0.62)
        return GlassRGB::fromHSB(hsb.hue, std::min(hsb.saturation * 1.15, 1.0), 0.62);
    return GlassRGB::fromHSB(hsb.hue, std::min(hsb.saturation, 1.0), hsb.brightness);
}

QList<ResolvedGlassLight> GlassLightResolver::resolve(const QList<GlassLightSource>& sources, const QSizeF& size,
                                                      int limit)
{
    QList<ResolvedGlassLight> out;
    const double W = size.width(), H = size.height();
    if (!(W > 0) || !(H > 0))
        return out;
    for (qsizetype i = 0; i < sources.size(); ++i) {
        const GlassLightSource& s = sources[i];
        if (!(s.intensity > 0))
            continue;
        const QRectF r = s.rect.normalized();
        // The gap between the light and the surface on this axis, zero where they overlap: a light
        // whose right edge is at -30 is 30 points away.
        const double dx = std::max({0.0, -r.right(), r.left() - W});
        const double dy = std::max({0.0, -r.bottom(), r.top() - H});
        const double distance = std::hypot(dx, dy);
        const double d = std::clamp(s.depth, 0.0, 1.0);
        double radius;
        if (s.radius) {
            radius = *s.radius;
        } else {
            // A 50 x 100 light gets 50 * 1.2 + 40 = 100; the limits apply to derived radii, not to
            // an explicit one.
            radius = std::clamp(std::min(r.width(), r.height()) * 1.2 + 40, 40.0, 200.0);
            if (s.kind == GlassLightKind::thumbnail)
                radius = std::min(radius, 110.0);
        }
        // Depth trades strength for reach: depth 1 doubles the reach and halves the strength.
        const double reach = (d + 1) * std::max(s.softness, 0.2) * radius;
        const double falloff = reach > 0 ? std::max(1 - distance / reach, 0.0) : 0.0;
        // The falloff is squared: at a quarter of the reach it is 0.75, leaving 0.5625 of the
        // strength.
        const double strength = (1 - 0.5 * d) * s.intensity * falloff * falloff;
        if (strength < 0.03)
            continue;
        out.append({int(i), r, reach, display(s.colour), std::min(strength, 1.0), s.kind});
    }
    // The stable sort keeps equally strong lights in source order, so the cut below does not pick
    // between them at random.
    std::stable_sort(out.begin(), out.end(),
                     [](const ResolvedGlassLight& a, const ResolvedGlassLight& b) { return a.strength > b.strength; });
    if (out.size() > limit)
        out.resize(std::max(limit, 0));
    return out;
}

} // namespace qm
