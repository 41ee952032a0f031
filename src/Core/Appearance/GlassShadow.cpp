#include "Core/Appearance/GlassShadow.h"

#include <QHash>

#include <cmath>

namespace qm {

namespace {
// Keyed by the colour's spec and 16-bit components: the whole colour, not a hash of it.
struct ShadowKey {
    int spec;
    quint64 rgba;
    bool operator==(const ShadowKey&) const = default;
};
size_t qHash(const ShadowKey& k, size_t seed = 0) { return qHashMulti(seed, k.spec, k.rgba); }

QHash<ShadowKey, double>& opacities()
{
    static QHash<ShadowKey, double> cache;
    return cache;
}
} // namespace

double GlassShadow::alpha(const QColor& colour)
{
    const ShadowKey key{int(colour.spec()), colour.isValid() ? quint64(colour.rgba64()) : 0};
    auto& cache = opacities();
    if (auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    const double a = colour.isValid() ? colour.alphaF() : 0.0;
    if (cache.size() > cacheLimit)
        cache.clear();
    cache.insert(key, a);
    return a;
}

int GlassShadow::cacheSize() { return int(opacities().size()); }

GlassShadow GlassShadow::resolve(const Elevation& resting, double scale, const GlassLift&)
{
    // Only the resting lift reaches a surface: the resting elevation, scaled.
    return {scale * alpha(resting.color), resting.radius, resting.y};
}

double GlassShadow::margin() const { return 2.5 * radius + std::abs(y) + 4; }

} // namespace qm
