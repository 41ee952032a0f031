#pragma once

// Coloured lights on glass: what kind of view casts a light, which lights a surface listens to, a
// light in a known rectangle, a light as a surface draws it, and the resolver that turns the lights
// near one surface into at most `limit` lights with a reach and a strength, strongest first. Plain
// values and pure functions; any thread.

#include "Core/Appearance/GlassRGB.h"

#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

namespace qm {

enum class GlassLightKind { content, thumbnail, chart, accent, pointer, ambient };
enum class GlassLightScope { none, content, window };

QString rawValue(GlassLightKind kind);
std::optional<GlassLightKind> glassLightKindFromRaw(const QString& raw);

struct GlassLightSource {
    QRectF rect;
    GlassRGB colour;
    double intensity = 0;
    GlassLightKind kind = GlassLightKind::content;
    std::optional<double> radius;
    double softness = 1;
    double depth = 0;
    bool operator==(const GlassLightSource&) const = default;
};

struct ResolvedGlassLight {
    int id = 0;
    QRectF rect;
    double reach = 0;
    GlassRGB colour;
    double strength = 0;
    GlassLightKind kind = GlassLightKind::content;
    bool operator==(const ResolvedGlassLight&) const = default;
};

struct GlassLightResolver {
    static QList<ResolvedGlassLight> resolve(const QList<GlassLightSource>& sources, const QSizeF& size, int limit);
    // The colour a light is shown in: never darker than brightness 0.62.
    static GlassRGB display(const GlassRGB& colour);
};

// A declaration qualifies (and reaches a surface or the window field) only above this intensity.
constexpr double glassLightThreshold = 0.02;

} // namespace qm
