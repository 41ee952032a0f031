/*
 * Fills the given rectangle row by row: each row is laid along the shorter side of the space still
 * free, and the next row gets what is left. `layout` looks the weights and rectangle up in the
 * store and, on a miss, has `solve` work them out before taking the lock again to insert. Two
 * threads that miss on the same key may both solve it; the later insert replaces an equal answer.
 * There is one rectangle per weight in the weights' order, even where nothing is drawn, so callers
 * can match them by index.
 */
#include "Core/FileLists/Treemap.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

namespace qm::Treemap {

namespace {

// The two inputs of `solve`. The order of the weights counts: {3, 1} and {1, 3} are separate
// entries.
struct TreemapKey {
    QList<double> weights;
    QRectF rect;
    bool operator==(const TreemapKey& o) const { return weights == o.weights && rect == o.rect; }
};

size_t qHash(const TreemapKey& key, size_t seed = 0)
{
    const QRectF r = key.rect.normalized();
    // +0.0 folds −0 into 0 so equal rectangles hash alike.
    return qHashMulti(seed, key.weights, r.x() + 0.0, r.y() + 0.0, r.width() + 0.0, r.height() + 0.0);
}

// Guards the store below. It is not recursive, so code that holds it must not call `memoSize` or
// `clearMemo`.
std::mutex g_treemapLock;
QHash<TreemapKey, QList<QRectF>> g_treemapStore;

// The worst aspect ratio of a row of areas laid along a side of length `side`.
double treemapWorst(const QList<double>& row, double side)
{
    double sum = 0, most = -std::numeric_limits<double>::infinity(), least = std::numeric_limits<double>::infinity();
    for (const double a : row) {
        sum += a;
        most = std::max(most, a);
        least = std::min(least, a);
    }
    // Keeps zero out of the division below. After positive areas a zero gives a worse ratio, so it
    // starts a new row, which the zeros behind it join.
    if (!(least > 0))
        return std::numeric_limits<double>::max();
    // `v1` is length over thickness for the largest area, `v2` thickness over length for the
    // smallest. Areas 6 and 6 on a side of 4 give 0.67 and 1.5, so 1.5: two blocks of 3 by 2.
    const double v1 = ((side * side) * most) / (sum * sum);
    const double v2 = (sum * sum) / ((side * side) * least);
    return v1 <= v2 ? v2 : v1;
}

} // namespace

QList<QRectF> solve(const QList<double>& weights, const QRectF& given)
{
    const qsizetype n = weights.size();
    QList<QRectF> out;
    if (n == 0)
        return out;
    out.reserve(n);
    double total = 0;
    for (const double w : weights)
        total += w;
    const QRectF rect = given.normalized();
    // The negated tests also catch a total or size that is not a number.
    if (!(total > 0) || !(rect.width() > 0) || !(rect.height() > 0))
        return QList<QRectF>(n, QRectF());

    // Scaled so that the areas fill the rectangle: weights 3, 3, 2, 2, 2 in 6 by 4 become 6, 6, 4,
    // 4, 4.
    QList<double> areas;
    areas.reserve(n);
    const double whole = rect.width() * rect.height();
    for (const double w : weights)
        areas.append(whole * (w / total));

    QRectF remaining = rect;
    qsizetype i = 0;
    while (i < n) {
        const double side = remaining.height() < remaining.width() ? remaining.height() : remaining.width();
        if (!(side > 0.5)) {
            out.append(QList<QRectF>(n - i, QRectF()));
            return out;
        }
        QList<double> row;
        double worst = std::numeric_limits<double>::max();
        qsizetype j = i;
        while (j < n) {
            QList<double> candidate = row;
            candidate.append(areas[j]);
            const double ratio = treemapWorst(candidate, side);
            // The row closes before the area that would worsen it: with 6, 6, 4 on a side of 4 the
            // ratios run 2.67, 1.5, 4, so two areas stay. An empty row takes its first area
            // whatever the ratio, so `j` advances and the outer loop ends.
            if (!row.isEmpty() && worst < ratio)
                break;
            row = std::move(candidate);
            worst = ratio;
            ++j;
        }
        double rowSum = 0;
        for (const double a : row)
            rowSum += a;
        if (!(rowSum > 0)) {
            // A row of nothing has no thickness: its items are not drawn.
            out.append(QList<QRectF>(row.size(), QRectF()));
            i = j;
            continue;
        }
        const double thickness = rowSum / side;
        if (remaining.width() >= remaining.height()) {
            double y = remaining.y();
            for (const double a : row) {
                const double length = side * (a / rowSum);
                out.append(QRectF(remaining.x(), y, thickness, length));
                y += length;
            }
            // Rounding could leave a width just below zero; at zero the next pass stops at the
            // side check.
            remaining = QRectF(remaining.x() + thickness, remaining.y(), std::max(remaining.width() - thickness, 0.0),
                               remaining.height());
        } else {
            double x = remaining.x();
            for (const double a : row) {
                const double length = side * (a / rowSum);
                out.append(QRectF(x, remaining.y(), length, thickness));
                x += length;
            }
            remaining = QRectF(remaining.x(), remaining.y() + thickness, remaining.width(),
                               std::max(remaining.height() - thickness, 0.0));
        }
        i = j;
    }
    return out;
}

QList<QRectF> layout(const QList<double>& weights, const QRectF& rect)
{
    const TreemapKey key{weights, rect};
    {
        const std::lock_guard guard(g_treemapLock);
        // The copy is made while the lock is held, as another thread may empty the store right
        // after.
        if (const auto found = g_treemapStore.constFind(key); found != g_treemapStore.cend())
            return *found;
    }
    QList<QRectF> solved = solve(weights, rect);
    const std::lock_guard guard(g_treemapLock);
    if (g_treemapStore.size() > memoLimit)
        g_treemapStore.clear();
    g_treemapStore.insert(key, solved);
    return solved;
}

qsizetype memoSize()
{
    const std::lock_guard guard(g_treemapLock);
    return g_treemapStore.size();
}

void clearMemo()
{
    const std::lock_guard guard(g_treemapLock);
    g_treemapStore.clear();
}

} // namespace qm::Treemap
