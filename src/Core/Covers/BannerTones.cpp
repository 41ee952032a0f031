/*
 * Grades one picture into two copies through lookup tables. The bright level is measured once;
 * then, for each of the two curves, a 256-entry table scales a channel value by that level and
 * passes it through the curve. Red, green and blue bytes are mapped through the table and alpha is
 * kept. A null or almost black picture gives no result.
 */
#include "Core/Covers/BannerTones.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace qm {

const QList<QPointF>& BannerTones::bodyCurve()
{
    static const QList<QPointF> points{{0, 0}, {0.14, 0.02}, {0.38, 0.26}, {0.7, 0.66}, {1, 0.9}};
    return points;
}

const QList<QPointF>& BannerTones::glintCurve()
{
    static const QList<QPointF> points{{0, 0}, {0.6, 0}, {0.75, 0.1}, {0.9, 0.4}, {1, 0.85}};
    return points;
}

double BannerTones::peak(const QImage& picture)
{
    if (picture.isNull())
        return 0;
    constexpr int w = 400, h = 68;
    QImage sample(w, h, QImage::Format_RGBA8888_Premultiplied);
    if (sample.isNull())
        return 0;
    // Drawing over transparent in a premultiplied format makes see-through parts count as dark.
    sample.fill(Qt::transparent);
    QPainter painter(&sample);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(0, 0, w, h), picture);
    painter.end();
    std::array<int, 256> histogram{};
    for (int y = 0; y < h; ++y) {
        const uchar* row = sample.constScanLine(y);
        for (int x = 0; x < w; ++x)
            ++histogram[row[x * 4 + 1]];
    }
    int running = 0;
    for (int i = 0; i < 256; ++i) {
        running += histogram[i];
        // The sum must exceed 27,185 of 27,200, so at most 14 samples are brighter than the level
        // returned and a few stray highlights do not set it.
        if (running > w * h - 15)
            return i / 255.0;
    }
    return 1.0;
}

double BannerTones::curve(const QList<QPointF>& p, double x)
{
    const int n = int(p.size());
    if (n == 0)
        return x;
    if (x <= p.first().x())
        return p.first().y();
    if (x >= p.last().x())
        return p.last().y();
    // Fritsch-Carlson tangents.
    std::vector<double> slope(n - 1), tangent(n);
    // Inputs must ascend strictly, as two equal neighbours would divide by zero.
    for (int i = 0; i < n - 1; ++i)
        slope[i] = (p[i + 1].y() - p[i].y()) / (p[i + 1].x() - p[i].x());
    tangent[0] = slope[0];
    tangent[n - 1] = slope[n - 2];
    // Where the slope changes sign or is flat, a zero tangent keeps the curve from passing beyond
    // the point.
    for (int i = 1; i < n - 1; ++i)
        tangent[i] = slope[i - 1] * slope[i] <= 0 ? 0 : (slope[i - 1] + slope[i]) / 2;
    for (int i = 0; i < n - 1; ++i) {
        if (slope[i] == 0) {
            tangent[i] = tangent[i + 1] = 0;
            continue;
        }
        const double a = tangent[i] / slope[i];
        const double b = tangent[i + 1] / slope[i];
        const double s = a * a + b * b;
        // Keeping (a, b) within a circle of radius 3 is enough for a monotone segment. For a = b =
        // 3, s is 18, t about 0.71, and both shrink to about 2.12.
        if (s > 9) {
            const double t = 3 / std::sqrt(s);
            tangent[i] = t * a * slope[i];
            tangent[i + 1] = t * b * slope[i];
        }
    }
    int k = 0;
    while (k < n - 2 && x > p[k + 1].x())
        ++k;
    const double hgt = p[k + 1].x() - p[k].x();
    const double t = (x - p[k].x()) / hgt;
    const double t2 = t * t, t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * p[k].y() + (t3 - 2 * t2 + t) * hgt * tangent[k]
           + (-2 * t3 + 3 * t2) * p[k + 1].y() + (t3 - t2) * hgt * tangent[k + 1];
}

std::optional<BannerTones> BannerTones::make(const QImage& picture)
{
    if (picture.isNull())
        return std::nullopt;
    const double level = peak(picture);
    // Dividing by a level this low would blow dark noise up to white.
    if (level <= 0.02)
        return std::nullopt;
    // Straight alpha, so that the tables act on the real colours and not on ones dimmed by
    // transparency.
    const QImage source = picture.convertToFormat(QImage::Format_RGBA8888);
    const auto render = [&](const QList<QPointF>& points) {
        std::array<uchar, 256> table{};
        for (int v = 0; v < 256; ++v) {
            const double scaled = std::min(1.0, v / 255.0 / level);
            table[v] = uchar(std::lround(std::clamp(curve(points, scaled), 0.0, 1.0) * 255.0));
        }
        // The copy shares its pixels until scanLine() detaches it, so the second render also
        // starts from the unmapped source.
        QImage out = source;
        for (int y = 0; y < out.height(); ++y) {
            uchar* row = out.scanLine(y);
            for (int x = 0; x < out.width(); ++x) {
                for (int c = 0; c < 3; ++c)
                    row[x * 4 + c] = table[row[x * 4 + c]];
            }
        }
        return out;
    };
    BannerTones tones{render(bodyCurve()), render(glintCurve())};
    if (tones.body.isNull() || tones.glint.isNull())
        return std::nullopt;
    return tones;
}

} // namespace qm
