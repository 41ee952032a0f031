/*
 * Paints a soft colour field from a fixed 4x4 grid of knots. For each pixel, render() interpolates
 * a ramp position and a light strength from the grid, looks the colour up on the ramp and adds it
 * to the ground colour. image() puts a cache in front, keyed by the whole field and the size. The
 * cache is guarded by a mutex, which is not held while rendering.
 */
#include "Core/Appearance/DashboardField.h"

#include <QHash>
#include <QMutex>

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

// The stop is a position along the ramp from 0 to 1; the light says how strongly that colour shows
// over the ground.
struct Knot {
    double stop, light;
};

// The first row is the top of the picture and the first column its left edge.
constexpr Knot kComposition[4][4] = {
    {{0.1, 0.9}, {0.3, 0.62}, {0.95, 0.72}, {0.75, 0.95}},
    {{0.05, 0.85}, {0.22, 0.45}, {0.45, 0.38}, {0.8, 0.58}},
    {{0.15, 0.8}, {0.08, 0.72}, {0.55, 0.26}, {0.88, 0.2}},
    {{0.35, 0.97}, {0.18, 0.9}, {0.02, 0.52}, {0.7, 0.14}},
};

struct FieldKey {
    DashboardField field;
    int width, height;
    bool operator==(const FieldKey& o) const { return field == o.field && width == o.width && height == o.height; }
};

size_t qHash(const FieldKey& k, size_t seed = 0)
{
    size_t h = qHashMulti(seed, k.width, k.height, k.field.dim, k.field.ground.red, k.field.ground.green,
                          k.field.ground.blue);
    for (const GlassRGB& c : k.field.ramp)
        h = qHashMulti(h, c.red, c.green, c.blue);
    return h;
}

QMutex& cacheLock()
{
    static QMutex lock;
    return lock;
}

QHash<FieldKey, QImage>& fieldCache()
{
    static QHash<FieldKey, QImage> images;
    return images;
}

double catmullRom(double p0, double p1, double p2, double p3, double t)
{
    // The curve passes exactly through p1 at t = 0 and p2 at t = 1; p0 and p3 only shape the
    // slopes.
    return 0.5 * (2 * p1 + (p2 - p0) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t * t + (3 * p1 - p0 - 3 * p2 + p3) * t * t * t);
}

} // namespace

DashboardField::DashboardField(const QList<GlassRGB>& r, double d, const GlassRGB& g)
    : ramp(r)
    , dim(std::clamp(d, 0.0, 1.0))
    , ground(g)
{
    // colourAt() needs at least one colour, so an empty ramp gets a single default.
    if (ramp.isEmpty())
        ramp = {GlassRGB{0.5411764705882353, 0.4, 1.0}};
}

DashboardField DashboardField::fromColours(const QList<QColor>& colours, double dim, const GlassRGB& ground)
{
    QList<GlassRGB> ramp;
    // Colours that GlassRGB cannot represent are left out; if none remain, the constructor's
    // default takes over.
    for (const QColor& c : colours)
        if (auto rgb = GlassRGB::from(c))
            ramp.append(*rgb);
    return DashboardField(ramp, dim, ground);
}

GlassRGB DashboardField::colourAt(double t) const
{
    const qsizetype n = ramp.size();
    if (n == 1)
        return ramp.first();
    const double x = std::clamp(t, 0.0, 1.0) * double(n - 1);
    // The cap keeps i + 1 inside the ramp at t = 1: with three colours x is 2, i becomes 1 and f
    // 1, which gives the last colour. A single colour has returned already, as n - 2 would be
    // negative.
    const qsizetype i = std::min<qsizetype>(n - 2, qsizetype(x));
    const double f = x - double(i);
    const GlassRGB& a = ramp[i];
    const GlassRGB& b = ramp[i + 1];
    auto lerp = [f](double p, double q) { return std::clamp(p + f * (q - p), 0.0, 1.0); };
    return {lerp(a.red, b.red), lerp(a.green, b.green), lerp(a.blue, b.blue)};
}

double DashboardField::bicubic(const std::array<std::array<double, 4>, 4>& grid, double u, double v)
{
    const double x0 = std::floor(u), y0 = std::floor(v);
    const double tx = u - x0, ty = v - y0;
    const int cols = 4, rows = 4;
    double across[4];
    for (int j = 0; j < 4; ++j) {
        // Neighbours outside the grid repeat the edge knot: for v = 0.2 the rows asked for are -1,
        // 0, 1, 2 and those read are 0, 0, 1, 2.
        const int row = std::clamp(int(y0) - 1 + j, 0, rows - 1);
        double p[4];
        for (int i = 0; i < 4; ++i)
            p[i] = grid[size_t(row)][size_t(std::clamp(int(x0) - 1 + i, 0, cols - 1))];
        across[j] = catmullRom(p[0], p[1], p[2], p[3], tx);
    }
    return catmullRom(across[0], across[1], across[2], across[3], ty);
}

QImage DashboardField::render(int W, int H) const
{
    if (W < 2 || H < 2)
        return {};
    std::array<std::array<double, 4>, 4> stops{}, lights{};
    for (size_t r = 0; r < 4; ++r)
        for (size_t c = 0; c < 4; ++c) {
            stops[r][c] = kComposition[r][c].stop;
            // Only the light is scaled by dim, so a dim of 0 leaves the plain ground colour.
            lights[r][c] = kComposition[r][c].light * dim;
        }
    QImage out(W, H, QImage::Format_RGBA8888);
    if (out.isNull())
        return {};
    for (int y = 0; y < H; ++y) {
        uchar* line = out.scanLine(y);
        // Sampling at pixel centres spreads the picture over the grid's 0 to 3 range: with H =
        // 300, v runs from 0.005 to 2.995.
        const double v = (y + 0.5) / H * 3.0;
        for (int x = 0; x < W; ++x) {
            const double u = (x + 0.5) / W * 3.0;
            const GlassRGB c = colourAt(bicubic(stops, u, v));
            // The cubic can overshoot its knots, so the light is clamped here, as colourAt() does
            // for the stop.
            const double L = std::clamp(bicubic(lights, u, v), 0.0, 1.0);
            auto channel = [L](double g, double k) {
                // The light fills part of the room left between ground and full brightness, so it
                // never darkens: g, k and L of 0.5 give 0.625, stored as 159 because the cast cuts
                // off the fraction.
                return uchar(std::clamp((g + (1 - g) * k * L) * 255.0, 0.0, 255.0));
            };
            line[x * 4 + 0] = channel(ground.red, c.red);
            line[x * 4 + 1] = channel(ground.green, c.green);
            line[x * 4 + 2] = channel(ground.blue, c.blue);
            line[x * 4 + 3] = 255;
        }
    }
    return out;
}

QImage DashboardField::image(int width, int height) const
{
    const FieldKey key{*this, width, height};
    {
        // The lock ends with this block, so a slow render does not hold up other threads. Two
        // threads may then render the same field; the later insert just replaces an equal picture.
        QMutexLocker lock(&cacheLock());
        if (auto it = fieldCache().constFind(key); it != fieldCache().constEnd())
            return *it;
    }
    QImage made = render(width, height);
    // A size below 2 or a failed allocation gives a null image, which is not cached, so the next
    // call tries again.
    if (made.isNull())
        return {};
    QMutexLocker lock(&cacheLock());
    if (fieldCache().size() > cacheLimit)
        fieldCache().clear();
    fieldCache().insert(key, made);
    return made;
}

int DashboardField::cacheSize()
{
    QMutexLocker lock(&cacheLock());
    return int(fieldCache().size());
}

} // namespace qm
