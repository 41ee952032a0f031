/*
 * Converts drawing colours to three doubles and back, changes between those and hue, saturation
 * and brightness, and mixes two colours. Only from() and cacheSize() touch shared state, a map
 * guarded by one mutex. from() looks the colour up under the lock, converts with the lock
 * released, then locks again to store the result. The rest is arithmetic on its arguments, with
 * hue counted in turns, so 0 and 1 are both red.
 */
#include "Core/Appearance/GlassRGB.h"

#include <QHash>
#include <QMutex>

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

double unit(double v) { return std::clamp(v, 0.0, 1.0); }

// The full colour (spec and all four 16-bit components) is the key: two colours that merely hash
// alike never share an entry.
struct ColourKey {
    int spec;
    quint16 a, b, c, d;
    bool operator==(const ColourKey&) const = default;
};

size_t qHash(const ColourKey& k, size_t seed = 0) { return qHashMulti(seed, k.spec, k.a, k.b, k.c, k.d); }

ColourKey keyOf(const QColor& colour)
{
    // Colours that convert to the same 16-bit sRGB components and spec convert alike.
    const QRgba64 v = colour.rgba64();
    return {int(colour.spec()), v.red(), v.green(), v.blue(), v.alpha()};
}

QMutex& knownLock()
{
    static QMutex lock;
    return lock;
}

QHash<ColourKey, GlassRGB>& known()
{
    static QHash<ColourKey, GlassRGB> cache;
    return cache;
}

} // namespace

std::optional<GlassRGB> GlassRGB::from(const QColor& colour)
{
    if (!colour.isValid())
        return std::nullopt;
    const ColourKey key = keyOf(colour);
    {
        QMutexLocker lock(&knownLock());
        // The value is copied out while the lock is held, since another thread may clear the map
        // as soon as it is released.
        if (auto it = known().constFind(key); it != known().constEnd())
            return *it;
    }
    const QColor rgb = colour.toRgb();
    const GlassRGB value{unit(rgb.redF()), unit(rgb.greenF()), unit(rgb.blueF())};
    QMutexLocker lock(&knownLock());
    // The test runs before the insert, so 256 entries still pass and grow to 257; the next new
    // colour empties the map and leaves one. Two threads converting the same colour at once just
    // store equal values.
    if (known().size() > cacheLimit)
        known().clear();
    known().insert(key, value);
    return value;
}

int GlassRGB::cacheSize()
{
    QMutexLocker lock(&knownLock());
    return int(known().size());
}

GlassRGB GlassRGB::fromHex(quint32 hex)
{
    return {((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0};
}

GlassRGB GlassRGB::fromHSB(double hue, double s, double v)
{
    // Hue wraps in both directions: 1.25 becomes 0.25 and -0.25 becomes 0.75, which gives h = 4.5,
    // sector 4 and f = 0.5. A tiny negative hue can round up to exactly 1; the remainder by 6 then
    // brings it back to sector 0, red.
    double h = hue - std::floor(hue);
    h *= 6.0;
    const int sector = int(std::floor(h)) % 6;
    const double f = h - std::floor(h);
    const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    double r = 0, g = 0, b = 0;
    switch (sector) {
    case 0: r = v; g = t; b = p; break;
    case 1: r = q; g = v; b = p; break;
    case 2: r = p; g = v; b = t; break;
    case 3: r = p; g = q; b = v; break;
    case 4: r = t; g = p; b = v; break;
    default: r = v; g = p; b = q; break;
    }
    return {unit(r), unit(g), unit(b)};
}

GlassRGB::HSB GlassRGB::hsb() const
{
    const double mx = std::max({red, green, blue});
    const double mn = std::min({red, green, blue});
    const double delta = mx - mn;
    HSB out;
    out.brightness = mx;
    // Black has no saturation; the test avoids dividing by zero.
    out.saturation = mx > 0 ? delta / mx : 0;
    if (delta == 0) {
        out.hue = 0;
    } else {
        double h;
        if (mx == red)
            h = std::fmod((green - blue) / delta, 6.0);
        else if (mx == green)
            h = (blue - red) / delta + 2;
        else
            h = (red - green) / delta + 4;
        h /= 6.0;
        // fmod keeps the sign, so reds leaning to blue come out negative: (1, 0, 0.5) gives -0.5 /
        // 6 = -0.083, stored as 0.917.
        if (h < 0)
            h += 1;
        out.hue = h;
    }
    return out;
}

GlassRGB GlassRGB::mixed(const GlassRGB& o, double amount) const
{
    const double t = unit(amount);
    return {unit(red + (o.red - red) * t), unit(green + (o.green - green) * t), unit(blue + (o.blue - blue) * t)};
}

QColor GlassRGB::color(double alpha) const
{
    return QColor::fromRgbF(float(red), float(green), float(blue), float(alpha));
}

} // namespace qm
