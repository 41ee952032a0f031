/*
 * Finds one representative colour and intensity for a picture. dominant() looks in a shared cache
 * and falls back to analyse(), which shrinks the picture to sixteen pixels and hands their bytes
 * to summarise() for a weighted average. The cache has no lock, so callers must stay on one
 * thread.
 */
#include "Core/Appearance/GlassLightAnalysis.h"

#include <QHash>
#include <QPainter>

#include <algorithm>

namespace qm {

namespace {
QHash<qint64, std::optional<GlassLightAnalysis::Light>>& readings()
{
    static QHash<qint64, std::optional<GlassLightAnalysis::Light>> cache;
    return cache;
}
} // namespace

std::optional<GlassLightAnalysis::Light> GlassLightAnalysis::dominant(const QImage& picture)
{
    if (picture.isNull())
        return std::nullopt;
    auto& cache = readings();
    const qint64 key = picture.cacheKey();
    // An empty reading is stored too, so a grey or dark picture is not analysed again at each
    // request.
    if (auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    if (cache.size() > cacheLimit)
        cache.clear();
    const auto light = analyse(picture);
    cache.insert(key, light);
    return light;
}

int GlassLightAnalysis::cacheSize() { return int(readings().size()); }

std::optional<GlassLightAnalysis::Light> GlassLightAnalysis::analyse(const QImage& picture)
{
    if (picture.isNull())
        return std::nullopt;
    QImage small(4, 4, QImage::Format_RGBA8888_Premultiplied);
    // The picture is blended over this image, so it must start transparent for the picture's own
    // alpha to survive.
    small.fill(Qt::transparent);
    {
        QPainter p(&small);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(0, 0, 4, 4), picture);
    }
    // Rows are copied one by one into a packed buffer, because summarise() expects pixels without
    // gaps between rows.
    QByteArray bytes;
    for (int y = 0; y < 4; ++y)
        bytes.append(reinterpret_cast<const char*>(small.constScanLine(y)), 16);
    return summarise(reinterpret_cast<const uchar*>(bytes.constData()), 16);
}

std::optional<GlassLightAnalysis::Light> GlassLightAnalysis::summarise(const uchar* px, int count)
{
    double wr = 0, wg = 0, wb = 0, weights = 0, alphas = 0;
    for (int i = 0; i < count; ++i) {
        const double a = px[i * 4 + 3] / 255.0;
        // Skipping nearly transparent pixels also keeps the division by alpha below away from
        // zero.
        if (a <= 0.05)
            continue;
        const double r = std::clamp(px[i * 4] / 255.0 / a, 0.0, 1.0);
        const double g = std::clamp(px[i * 4 + 1] / 255.0 / a, 0.0, 1.0);
        const double b = std::clamp(px[i * 4 + 2] / 255.0 / a, 0.0, 1.0);
        const double v = std::max({r, g, b});
        const double s = v > 0 ? (v - std::min({r, g, b})) / v : 0;
        // An opaque pure red weighs 1 * 1.15 * 1 = 1.15 and an opaque white 0.15, so a small vivid
        // area can outweigh a large pale one.
        const double w = a * (s + 0.15) * (0.25 + 0.75 * v);
        wr += w * r;
        wg += w * g;
        wb += w * b;
        weights += w;
        alphas += a;
    }
    // For sixteen pixels the alphas must add up to at least 3.2.
    if (weights == 0 || alphas < 0.2 * count)
        return std::nullopt;
    const GlassRGB mean{std::clamp(wr / weights, 0.0, 1.0), std::clamp(wg / weights, 0.0, 1.0),
                        std::clamp(wb / weights, 0.0, 1.0)};
    const auto hsb = mean.hsb();
    // A mean with saturation 0.5 and brightness 1 gives 0.5 * 1 * 1.35 = 0.675; a grey mean gives
    // 0 and is rejected below.
    const double intensity = std::min(hsb.saturation * (0.35 + 0.65 * hsb.brightness) * 1.35, 1.0);
    if (intensity < 0.16)
        return std::nullopt;
    return Light{mean, intensity};
}

} // namespace qm
