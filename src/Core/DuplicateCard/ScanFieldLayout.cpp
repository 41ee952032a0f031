/*
 * Computes where the tiles of the scan picture sit and how its animation moves. build() spreads
 * group centres, fills the space around them with loose tiles, then adds each group's own tiles
 * and its time window, all from the canvas size and seeded noise. layout() wraps build() in a
 * one-entry cache shared by all callers. The timing curves below it are pure functions of age or
 * seconds, while Confirmations remembers per group when it was first asked about.
 */
#include "Core/DuplicateCard/ScanFieldLayout.h"

#include <QRectF>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

namespace qm::ScanField {

namespace {

// Group centres and the smallest distance between two of them, which stays at the largest double
// while there are fewer than two.
struct Placed {
    QList<QPointF> points;
    double nearest = std::numeric_limits<double>::max();
};

double scanFieldLength(QPointF p) { return std::hypot(p.x(), p.y()); }

// Places the centres one by one: of 40 random spots for each, the one farthest from its nearest
// placed neighbour wins.
Placed scanFieldPlace(int seed, int count, const QRectF& inner, double hole)
{
    Placed out;
    for (int i = 0; i < count; ++i) {
        // Stands if all 40 spots fall into the hole.
        QPointF best = inner.center();
        double bestScore = -1;
        // The strides keep the noise inputs apart: 40 tries fit into a step of 53, and 22 centres
        // use at most 1153 numbers of a seed's 4001.
        const qint64 m = qint64(seed) * 4001 + 53 * i;
        for (int k = 1; k <= 40; ++k) {
            const qint64 r = 131 * (m + k - 1);
            const QPointF c(inner.left() + unitNoise(r + 40057) * inner.width(),
                            inner.top() + unitNoise(r + 41034) * inner.height());
            if (scanFieldLength(c) < hole)
                continue;
            // With nothing placed yet the score stays at the maximum, so the first spot outside
            // the hole wins and later ones cannot beat it.
            double score = std::numeric_limits<double>::max();
            for (const QPointF& p : out.points)
                score = std::min(score, scanFieldLength(c - p));
            if (score > bestScore) {
                bestScore = score;
                best = c;
            }
        }
        if (!out.points.isEmpty()) {
            double d = std::numeric_limits<double>::max();
            for (const QPointF& p : out.points)
                d = std::min(d, scanFieldLength(best - p));
            out.nearest = std::min(out.nearest, d);
        }
        out.points.append(best);
    }
    return out;
}

struct ScanFieldCache {
    std::mutex lock;
    std::optional<std::pair<QSizeF, Layout>> entry;
};

ScanFieldCache& scanFieldCache()
{
    static ScanFieldCache cache;
    return cache;
}

} // namespace

double unitNoise(qint64 n)
{
    const double x = std::sin(double(n) * 12.9898) * 43758.5453;
    // floor, not trunc, so that a negative sine also lands in the range from 0 to 1.
    return x - std::floor(x);
}

double smooth(double u) { return u * u * (3 - 2 * u); }
double clamp01(double u) { return std::clamp(u, 0.0, 1.0); }

Layout build(QSizeF size)
{
    const double W = size.width(), H = size.height();
    constexpr double tau = 2 * std::numbers::pi;
    Layout out;
    out.base = std::clamp(W / 26, 15.0, 22.0);
    // The lower limits of 1 keep the rectangle from turning inside out on a tiny canvas;
    // std::clamp further down needs left <= right and top <= bottom.
    out.inner = QRectF(42, 38, std::max(W - 84, 1.0), std::max(0.9 * H - 38, 1.0));
    const QRectF& inner = out.inner;
    // One group per 6500 square units: a 400 x 300 canvas has an inner area of 316 x 232, which
    // gives 11.
    const int count = std::clamp(int(std::trunc(inner.width() * inner.height() / 6500)), 6, 22);
    out.hole = W >= 400 ? 170 : 110;
    const double hole = out.hole, base = out.base;

    Placed chosen = scanFieldPlace(0, count, inner, hole);
    for (int seed = 1; seed <= 23; ++seed) {
        Placed next = scanFieldPlace(seed, count, inner, hole);
        // Strictly greater, so the lowest seed wins a tie and the result stays repeatable.
        if (next.nearest > chosen.nearest)
            chosen = std::move(next);
    }
    // Group numbers run from left to right from here on; the noise, the passing pattern and the
    // start times below all depend on this order.
    std::stable_sort(chosen.points.begin(), chosen.points.end(), [](QPointF a, QPointF b) { return a.x() < b.x(); });
    // Centres 150 apart give a spread of 40.5, so a group's tiles stay nearer to their own centre
    // than to the next.
    const double spread = std::clamp(0.27 * chosen.nearest, 26.0, 50.0);

    const int columns = std::max(int(std::trunc(inner.width() / 34)), 3);
    const int rows = std::max(int(std::trunc(inner.height() / 34)), 2);
    const double cw = inner.width() / columns, ch = inner.height() / rows;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const qint64 v = 131 * (qint64(r) * columns + c + 900);
            // The jitter moves a tile by at most a quarter of a cell either way, so it stays
            // within its own cell.
            const double x = inner.left() + cw * (c + 0.5) + cw * (unitNoise(v + 977) - 0.5) * 0.5;
            const double y = inner.top() + ch * (r + 0.5) + ch * (unitNoise(v + 1954) - 0.5) * 0.5;
            // The hole is measured from the canvas origin. Loose tiles may come closer to it than
            // group centres: 136 against 170 on a wide canvas.
            if (std::hypot(x, y) < 0.8 * hole)
                continue;
            const bool crowded = std::any_of(chosen.points.begin(), chosen.points.end(), [&](QPointF p) {
                return std::hypot(p.x() - x, p.y() - y) < spread + 22;
            });
            if (crowded)
                continue;
            const double k = unitNoise(v + 2931) * 0.2 + 0.9;
            // The read value follows the height, with a little noise: halfway down it lies between
            // 0.46 and 0.54. Group -1 marks a loose tile.
            out.tiles.append({QPointF(x, y), QSizeF(base * k, base * 1.28 * k), unitNoise(v + 3908) * tau,
                              std::clamp(unitNoise(v + 5862) * 0.08 + (y / H) * 0.92, 0.0, 0.98),
                              unitNoise(v + 6839) * 0.9, -1, 0});
        }
    }
    for (int g = 0; g < chosen.points.size(); ++g) {
        const QPointF centre = chosen.points[g];
        const int members = unitNoise(131 * g + 8793) < 0.7 ? 2 : 3;
        const double a0 = unitNoise(131 * g + 49827) * tau;
        const qint64 l0 = 33039 + 655 * g;
        Group group;
        for (int j = 0; j < members; ++j) {
            const qint64 v = 131 * (7 * g + j);
            // Members stand evenly around the centre, two opposite each other or three at 120
            // degrees, each turned by up to a quarter radian.
            const double a = a0 + j * tau / members + (unitNoise(v + 50804) - 0.5) * 0.5;
            const double rho = spread * (unitNoise(v + 51781) * 0.35 + 0.8);
            const double x = std::clamp(centre.x() + rho * std::cos(a) * 1.25, inner.left(), inner.right());
            const double y = std::clamp(centre.y() + rho * std::sin(a), inner.top(), inner.bottom());
            const qint64 l = l0 + 131 * j;
            const double k = unitNoise(l - 3908) * 0.2 + 0.9;
            // Taken before the append, so it is the index the new tile gets. Groups refer to tiles
            // by position, so the tile list must not be reordered afterwards.
            group.members.append(int(out.tiles.size()));
            out.tiles.append({QPointF(x, y), QSizeF(base * k, base * 1.28 * k), unitNoise(l - 2931) * tau,
                              std::clamp(unitNoise(l - 977) * 0.08 + (y / H) * 0.92, 0.0, 0.98),
                              unitNoise(l) * 0.9, g, j});
        }
        out.groups.append(group);
    }
    int passing = 0;
    for (int g = 0; g < out.groups.size(); ++g) {
        // Groups 1, 4, 7 and so on do not pass; they keep the default window from 0 to 1.
        out.groups[g].passes = g % 3 != 1;
        out.groups[g].sampleAt = unitNoise(10747 + 131 * g) * 0.76 + 0.12;
        passing += out.groups[g].passes ? 1 : 0;
    }
    int q = 0;
    for (Group& group : out.groups) {
        if (!group.passes)
            continue;
        // The windows of the passing groups overlap: four of them start at 0, 0.19, 0.39 and 0.58,
        // and the last ends at 0.92.
        group.start = passing == 1 ? 0 : double(q) / (passing - 1) * 0.58;
        group.end = group.start + 0.34;
        ++q;
    }
    return out;
}

Layout layout(QSizeF size, bool* built)
{
    ScanFieldCache& cache = scanFieldCache();
    {
        std::lock_guard guard(cache.lock);
        // Compared with the size that was built, which a hit does not replace, so a slow drift
        // still leads to a rebuild once it adds up to half a point.
        if (cache.entry && std::abs(cache.entry->first.width() - size.width()) < 0.5
            && std::abs(cache.entry->first.height() - size.height()) < 0.5) {
            if (built)
                *built = false;
            return cache.entry->second;
        }
    }
    // Two threads that miss together both build; the later one to finish replaces the entry, and
    // each returns its own result.
    Layout fresh = build(size);
    {
        std::lock_guard guard(cache.lock);
        cache.entry = std::make_pair(size, fresh);
    }
    if (built)
        *built = true;
    return fresh;
}

double bandFraction(double age)
{
    // The fractional part of age / 3.4: the band runs a full cycle every 3.4 s (age modulo 3.4 would
    // park it at the top for most of each cycle).
    const double cycles = age / 3.4;
    double p = cycles - std::trunc(cycles);
    if (p < 0)
        p += 1;
    // Up for half a cycle and down for the other: at age 0.85 a quarter has passed, smooth(0.5) is
    // 0.5 and the band stands at 0.5.
    const double tri = p < 0.5 ? p : 1 - p;
    return smooth(clamp01(2 * tri)) * 0.92 + 0.04;
}

double badgeBaseRadius(double span) { return std::clamp(0.24 * span, 6.5, 10.5); }

double badgeRadius(double span, double seconds)
{
    const double p = (seconds - 0.12) / 0.45;
    // Written as a negation so that a NaN also gives 0.
    if (!(p > 0))
        return 0;
    const double l = std::min(p, 1.0);
    // The factor is 0 at l = 0 and 1 at l = 1, with a peak of about 1.05 near l = 0.64, some 0.41
    // s after the confirmation.
    return badgeBaseRadius(span) * (1 + 2.2 * std::pow(l - 1, 3) + 1.2 * std::pow(l - 1, 2));
}

double Confirmations::seconds(int group, double now, double since)
{
    std::lock_guard guard(m_lock);
    auto it = m_first.find(group);
    // Only the first call for a group looks at `since`; later ones measure from the stored time
    // until clear().
    if (it == m_first.end())
        it = m_first.insert(group, since > 0.08 ? now - 30 : now);
    return std::max(now - it.value(), 0.0);
}

void Confirmations::clear()
{
    std::lock_guard guard(m_lock);
    m_first.clear();
}

} // namespace qm::ScanField
