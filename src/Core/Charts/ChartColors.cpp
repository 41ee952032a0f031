/*
 * Derives a whole chart palette from one tint by steering luminance and hue. The tint first passes
 * the colour dial in ChartStyle, then compute builds the ramps as hex values, and the accessors
 * turn that cached record into the colours a chart asks for. Steps that need a given brightness go
 * through scaled and lifted, so changing either shifts nearly the whole palette. The two caches
 * follow different rules: the palette cache is locked, while the dial-tint cache relies on a
 * single thread.
 */
#include "Core/Charts/ChartColors.h"

#include "Core/Appearance/GlassRGB.h"
#include "Core/Appearance/Palette.h"
#include "Core/Settings/AccentColors.h"
#include "Core/Settings/AppSettings.h"

#include <QCoreApplication>
#include <QHash>
#include <QMutex>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

double channelLinear(int c)
{
    const double v = c / 255.0;
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// Clamping first means a channel pushed past full intensity saturates. A scaled colour can
// therefore end up darker than requested, which is the case lifted makes up for.
int encode(double x)
{
    x = std::clamp(x, 0.0, 1.0);
    const double v = x <= 0.0031308 ? x * 12.92 : 1.055 * std::pow(x, 1.0 / 2.4) - 0.055;
    return int(std::round(v * 255.0));
}

int red(quint32 h) { return int((h >> 16) & 0xFF); }
int green(quint32 h) { return int((h >> 8) & 0xFF); }
int blue(quint32 h) { return int(h & 0xFF); }
quint32 rgb(int r, int g, int b) { return (quint32(r) << 16) | (quint32(g) << 8) | quint32(b); }

double lum(quint32 h) { return AccentColors::luminance(h); }
quint32 mix(quint32 a, quint32 b, double t) { return AccentColors::mix(a, b, t); }
QColor colour(quint32 h) { return AccentColors::toColor(h); }

struct HSV {
    double v = 0, s = 0, sextant = 0;
};

// Gives no result for black or for saturation of 0.08 and below, where a hue would be mostly
// rounding noise. The sextant runs from -1 to 5 and is negative for reds leaning to blue, so
// callers wrap it after multiplying by 60.
std::optional<HSV> hsv(quint32 hex)
{
    const double r = red(hex) / 255.0, g = green(hex) / 255.0, b = blue(hex) / 255.0;
    const double v = std::max({r, g, b});
    const double mn = std::min({r, g, b});
    if (!(v > 0))
        return std::nullopt;
    const double s = (v - mn) / v;
    if (!(s > 0.08))
        return std::nullopt;
    const double c = v - mn;
    double h = 0;
    if (r == v)
        h = (g - b) / c;
    else if (g == v)
        h = (b - r) / c + 2;
    else
        h = (r - g) / c + 4;
    return HSV{v, s, h};
}

// A ramp supplied with the tint is used untouched. Otherwise five hues are spread around the
// colour: hues from 12 to 77 degrees turn only downwards, by 0 to -28.8 degrees, and the others go
// from -15 to +33. Near-greys have no hue to turn, so all five come out equal.
QList<quint32> journeyHexes(const ChartTint& tint)
{
    if (tint.ramp)
        return *tint.ramp;
    const auto h = ChartColorMath::hue(tint.hex);
    bool warm = false;
    if (h) {
        double w = std::fmod(*h + 33.0, 360.0);
        if (w < 0)
            w += 360;
        warm = w >= 45 && w <= 110;
    }
    QList<quint32> out;
    for (int k = 0; k < 5; ++k)
        out.append(ChartColorMath::rotated(tint.hex, warm ? -7.2 * k : -15.0 + 12.0 * k));
    return out;
}

quint32 capped(quint32 hex) { return lum(hex) > 0.62 ? ChartColorMath::scaled(hex, 0.62) : hex; }

ChartColors::Resolved compute(const ChartTint& tint)
{
    ChartColors::Resolved r;
    r.core = capped(tint.hex);
    r.solid = r.core;
    r.journey = journeyHexes(tint);
    if (tint.ramp) {
        r.line = *tint.ramp;
    } else {
        const qsizetype n = r.journey.size();
        const double f = n > 2 ? double(n - 1) : 1.0;
        const double lc = lum(r.core);
        // Luminance climbs along the line relative to the core. With five stops the factors are
        // 0.42, 0.67, 0.92, 1.17 and 1.42, so a core of 0.3 runs from 0.126 to 0.426; the limits
        // keep very dark and very bright tints visible.
        for (qsizetype k = 0; k < n; ++k)
            r.line.append(ChartColorMath::lifted(r.journey[k], std::clamp(lc * (0.42 + double(k) / f), 0.12, 0.72)));
    }
    quint32 dark = mix(r.core, 0x000000, 0.28);
    if (lum(dark) < 0.12)
        dark = ChartColorMath::scaled(dark, 0.12);
    r.bar = {mix(r.core, 0xFFFFFF, 0.16), r.core, dark};
    return r;
}

// The presence flag and the length go in before the colours, so a missing ramp and an empty one
// feed different data to the hash. Both caches hash tints through here.
size_t tintHash(const ChartTint& t, size_t seed)
{
    size_t h = ::qHash(t.hex, seed);
    h = ::qHash(t.ramp.has_value(), h);
    if (t.ramp) {
        h = ::qHash(t.ramp->size(), h);
        for (quint32 v : *t.ramp)
            h = ::qHash(v, h);
    }
    return h;
}

struct TintKeyHash {
    ChartTint tint;
    int step = 0;
    bool operator==(const TintKeyHash&) const = default;
};

size_t qHash(const TintKeyHash& k, size_t seed = 0) { return ::qHash(k.step, tintHash(k.tint, seed)); }

struct PaletteCache {
    QMutex lock;
    QHash<ChartTint, ChartColors::Resolved> entries;
};

PaletteCache& paletteCache()
{
    static PaletteCache cache;
    return cache;
}

// Without an application object there is no main thread to compare with, so the check passes.
bool onMainThread()
{
    const auto* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

} // namespace


size_t qHash(const ChartTint& t, size_t seed) { return tintHash(t, seed); }

namespace ChartColorMath {

// Luminance is linear in the decoded channels, so multiplying each by target / current reaches the
// target and keeps the hue, as long as no channel saturates. Black has no ratio to scale by and
// comes back unchanged, as does the colour for a negative or non-finite target.
quint32 scaled(quint32 hex, double target)
{
    const double l = lum(hex);
    if (!(l > 0) || !std::isfinite(target) || target < 0)
        return hex;
    const double k = target / l;
    return rgb(encode(channelLinear(red(hex)) * k), encode(channelLinear(green(hex)) * k),
               encode(channelLinear(blue(hex)) * k));
}

quint32 lifted(quint32 hex, double to)
{
    const quint32 c = scaled(hex, to);
    // The 0.002 allowance covers rounding to 8 bits, so a colour that only just misses is not
    // washed towards white.
    if (lum(c) >= to - 0.002)
        return c;
    double lo = 0, hi = 1;
    // Luminance rises with the share of white, so halving works: lo stays below the target and hi
    // at or above it. Fourteen rounds narrow the share to 1/16384, finer than one 8-bit step.
    // Black, which scaled leaves alone, becomes a grey here.
    for (int i = 0; i < 14; ++i) {
        const double m = (lo + hi) / 2;
        auto lift = [m](int x) { return int(std::round((255 - x) * m + x)); };
        if (lum(rgb(lift(red(c)), lift(green(c)), lift(blue(c)))) < to)
            lo = m;
        else
            hi = m;
    }
    return mix(c, 0xFFFFFF, (lo + hi) / 2);
}

quint32 rotated(quint32 hex, double degrees)
{
    const auto c = hsv(hex);
    if (!c)
        return hex;
    // Turning pure red by -15 gives -15, which wraps to 345; fromHSB is then given the hue as a
    // fraction of a full turn.
    double h = std::fmod(degrees + 60.0 * c->sextant, 360.0);
    if (h < 0)
        h += 360;
    const GlassRGB turned = GlassRGB::fromHSB(h / 360.0, c->s, c->v);
    auto enc = [](double x) { return int(std::round(x * 255)); };
    return rgb(enc(turned.red), enc(turned.green), enc(turned.blue));
}

std::optional<double> hue(quint32 hex)
{
    const auto c = hsv(hex);
    if (!c)
        return std::nullopt;
    double h = c->sextant * 60;
    if (h < 0)
        h += 360;
    return h;
}

// Contrast is (lighter + 0.05) / (darker + 0.05). At a fill luminance of 0.5 white reaches only
// 1.05 / 0.55 = 1.9, so the dark ink is chosen; a tie also goes to the dark ink.
quint32 ink(quint32 fill)
{
    auto ratio = [](double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); };
    const double l = lum(fill);
    return ratio(l, 1.0) <= ratio(l, lum(AccentColors::darkInk)) ? AccentColors::darkInk : AccentColors::white;
}

} // namespace ChartColorMath

// Two threads that miss on the same tint both compute it, which is harmless because the record
// depends on the tint alone. The result is returned by value, since a reference into the hash
// would not survive a later clear.
ChartColors::Resolved ChartColors::resolved() const
{
    PaletteCache& cache = paletteCache();
    {
        QMutexLocker locker(&cache.lock);
        const auto it = cache.entries.constFind(tint);
        if (it != cache.entries.constEnd())
            return *it;
    }
    Resolved r = compute(tint);
    QMutexLocker locker(&cache.lock);
    if (cache.entries.size() > cacheLimit)
        cache.entries.clear();
    cache.entries.insert(tint, r);
    return r;
}

QColor ChartColors::core() const { return colour(resolved().core); }

QList<QColor> ChartColors::lineStops() const
{
    QList<QColor> out;
    for (quint32 h : resolved().line)
        out.append(colour(h));
    return out;
}

QList<quint32> ChartColors::areaHexes() const
{
    const Resolved r = resolved();
    // One target serves the whole ramp, so the area varies in hue but hardly in brightness; a core
    // of 0.3 gives 0.336.
    const double t = std::clamp(lum(r.core) * 1.12, 0.26, 0.56);
    QList<quint32> out;
    for (quint32 h : r.journey)
        out.append(ChartColorMath::lifted(h, t));
    return out;
}

QList<quint32> ChartColors::glowHexes() const
{
    QList<quint32> out;
    for (quint32 h : resolved().line)
        out.append(mix(h, 0xFFFFFF, 0.26));
    return out;
}

QList<QColor> ChartColors::barColors() const
{
    QList<QColor> out;
    for (quint32 h : resolved().bar)
        out.append(colour(h));
    return out;
}

// The negated test sends zero, negative and NaN levels to the faint wash. The square root spreads
// out low levels: 0.25 gets an opacity of 0.58, and levels above 1 count as 1.
QColor ChartColors::heat(double level) const
{
    if (!(level > 0)) {
        QColor wash = Palette::dark().wash;
        wash.setAlphaF(0.05f);
        return wash;
    }
    QColor c = core();
    c.setAlphaF(float(0.16 + 0.84 * std::sqrt(std::min(level, 1.0))));
    return c;
}

quint32 ChartColors::treemapHex(double share, bool hovered) const
{
    const quint32 c = resolved().core;
    quint32 r0 = mix(c, 0x000000, 0.74);
    if (lum(r0) < 0.12)
        r0 = ChartColorMath::scaled(r0, 0.12);
    const quint32 steps[5] = {r0, mix(c, 0x000000, 0.52), mix(c, 0x000000, 0.28), c, mix(c, 0xFFFFFF, 0.24)};
    const double s = std::isnan(share) ? 0.0 : std::clamp(share, 0.0, 1.0);
    // The share becomes a position on the five steps. A share of 0.5 gives 2.64, so step 2 is
    // blended 64 percent of the way to the core; hovering moves it to 3.44. At position 4 the last
    // step is blended with itself, which keeps the index in range.
    double w = 4 * std::pow(s, 0.6);
    if (hovered)
        w = std::min(w + 0.8, 4.0);
    const int i = std::clamp(int(w), 0, 4);
    return mix(steps[i], steps[std::min(i + 1, 4)], w - i);
}

QColor ChartColors::selectionRing() const
{
    QColor c = core();
    c.setAlphaF(0.85f);
    return c;
}

// Three colours land at 0, 0.5 and 1. A single colour sits at 0, which avoids dividing by zero,
// and an empty list gives no stops.
QGradientStops ChartColors::evenStops(const QList<QColor>& colors)
{
    QGradientStops stops;
    const qsizetype n = colors.size();
    for (qsizetype i = 0; i < n; ++i)
        stops.append({n > 1 ? double(i) / double(n - 1) : 0.0, colors[i]});
    return stops;
}

int ChartColors::cacheSize()
{
    QMutexLocker locker(&paletteCache().lock);
    return int(paletteCache().entries.size());
}

void ChartColors::clearCache()
{
    QMutexLocker locker(&paletteCache().lock);
    paletteCache().entries.clear();
}

namespace ChartStyle {

namespace {
QHash<TintKeyHash, ChartTint>& tintCache()
{
    static QHash<TintKeyHash, ChartTint> cache;
    return cache;
}
} // namespace

ChartTint accentTint(AccentChoice accent)
{
    return {AccentColors::swatchColor(accent), AccentColors::gradientStops(accent)};
}

// A neutral dial returns the tint before the cache is touched, so only real adjustments take up
// entries. The assertion vanishes in builds without Qt's debug checks, so callers must keep to the
// main thread themselves.
ChartTint tinted(const ChartTint& tint, int step)
{
    Q_ASSERT_X(onMainThread(), "ChartStyle::tinted", "the dial-tint cache is main-thread only");
    const ColourDial dial{step};
    if (dial.offset() == 0.0)
        return tint;
    auto& cache = tintCache();
    const TintKeyHash key{tint, step};
    const auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    ChartTint out = tint.adjusted(dial);
    if (cache.size() > 256)
        cache.clear();
    cache.insert(key, out);
    return out;
}

int tintCacheSize() { return int(tintCache().size()); }

ChartColors colors(const ChartTint& tint, qint64 colorIntensity, qint64 ambientLight)
{
    const double o = AmbientDial::fromSetting(ambientLight).offset();
    // The ambient offset acts unevenly: -0.5 lowers the atmosphere to 0.5, while +0.5 raises it
    // only to 1.3.
    return {tinted(tint, DialStep::fromSetting(colorIntensity)), o < 0 ? 1 + o : 1 + 0.6 * o};
}

ChartColors colors(const ChartTint& tint)
{
    const AppSettings& settings = AppSettings::shared();
    return colors(tint, settings.colorIntensity(), settings.ambientLight());
}

ChartColors accentColors() { return colors(accentTint(AppSettings::shared().accent())); }

} // namespace ChartStyle

} // namespace qm
