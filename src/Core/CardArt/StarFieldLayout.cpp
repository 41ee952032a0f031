/*
 * Lays out a row of cards from the height outwards: the height fixes the ground line and a
 * reference card width, that width and the canvas width fix how many cards fit, and the chosen
 * entries then fill equal slots. Indices refer to the caller's list, so a layout is valid only
 * while that list keeps its order. The two floor functions share one 14-unit column step and must
 * change together.
 */
#include "StarFieldLayout.h"

#include "Core/Tiles/ElementGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace qm {

StarFieldLayout StarFieldLayout::of(const QList<StarEntry>& entries, double W, double H, bool labelled)
{
    StarFieldLayout L;
    if (entries.isEmpty() || !std::isfinite(W) || !std::isfinite(H))
        return L;
    L.ground = labelled ? H - 32 : H - 4 - std::min(0.08 * H, 8.0);
    L.rise = L.ground - 6 - (labelled ? 30 : 0);
    if (L.rise < 24) {
        L.rise = 24;
        L.minHeight = 16;
        L.reference = labelled ? 50 : 43.84;
    } else {
        L.minHeight = std::max(0.36 * L.rise, 16.0);
        L.reference = 1.16 * L.rise + 16;
        if (labelled)
            L.reference = std::max(L.reference, 50.0);
    }
    // At 1000 by 200 without labels the reference is 227.12, and 988 / 227.12 floors to 4 cards.
    // The bounds are tested before the cast, so a huge width cannot overflow int.
    const double fit = std::floor((W - 12) / L.reference);
    const int k = fit > 7 ? 7 : (fit < 1 ? 1 : int(fit));
    const int n = std::min<int>(std::max(k, 1), std::min<int>(7, int(entries.size())));

    QList<int> bySize(entries.size());
    std::iota(bySize.begin(), bySize.end(), 0);
    std::stable_sort(bySize.begin(), bySize.end(), [&](int a, int b) { return entries[a].bytes > entries[b].bytes; });
    L.largest = bySize.first();
    QList<int> shown = bySize.mid(0, n);
    const auto ageOf = [&](int i) { return entries[i].ageDays.value_or(std::numeric_limits<double>::max()); };
    std::stable_sort(shown.begin(), shown.end(), [&](int a, int b) { return ageOf(a) > ageOf(b); });
    L.newest = shown.last();

    const double scale = std::max(entries[L.largest].bytes, 1.0);
    L.slot = std::min(1.7 * L.reference, (W - 12) / n);
    L.left = (W - L.slot * n) / 2;
    for (int i = 0; i < n; ++i) {
        const StarEntry& e = entries[shown[i]];
        // The two exponents combine to 0.55, which keeps small projects visible: a quarter of the
        // largest one's bytes still gets about 0.47 of the height range.
        const double p = std::pow(std::sqrt(std::max(e.bytes, 0.0) / scale), 1.1);
        const double h = L.minHeight + (L.rise - L.minHeight) * p;
        const double w = 1.16 * h;
        StarCard card;
        card.entry = shown[i];
        card.rect = QRectF(L.left + L.slot * (i + 0.5) - w / 2, L.ground - h, w, h);
        card.age = n == 1 ? 1.0 : double(i) / double(n - 1);
        card.brightness = i == n - 1 ? 1.0 : 0.36 + 0.46 * card.age;
        const quint64 q = ElementGeometry::stableHash(e.id) >> 8;
        card.jitter = 0.9 + 0.1 * double(q % 100) / 100.0;
        L.cards.append(card);
    }
    return L;
}

QList<double> StarFieldLayout::floorColumns(double newestX, double width)
{
    QList<double> xs;
    if (!std::isfinite(newestX) || !std::isfinite(width))
        return xs;
    for (double x = newestX - 14 * std::trunc((newestX - 4) / 14); x < width - 4 && xs.size() < 4096; x += 14)
        xs.append(x);
    return xs;
}

bool StarFieldLayout::columnDotted(double columnX, double newestX)
{
    // Rounding absorbs the drift from adding 14 repeatedly. Negative even counts also leave
    // remainder 0, so columns left of the newest card follow the same rule.
    const long long steps = std::llround((columnX - newestX) / 14);
    return steps % 2 == 0;
}

} // namespace qm
