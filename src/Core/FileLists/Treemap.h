#pragma once

// The squarified treemap: one rectangle per weight, tiling a rectangle with areas in proportion to
// the weights, rows chosen greedily to keep the blocks near square. The caller's order is kept (the
// first weights take the first row, at the left or the top). Items that would fall into a strip of
// half a point or less get the zero rectangle. `solve` is pure; `layout` memoises it process-wide
// (at most 33 layouts; the next new one empties the memo) under a lock, never held while solving,
// so any thread may call it. Nothing fails: bad sums or sizes give zero rectangles.

#include <QList>
#include <QRectF>

namespace qm::Treemap {

QList<QRectF> solve(const QList<double>& weights, const QRectF& rect);
QList<QRectF> layout(const QList<double>& weights, const QRectF& rect);

// The memo's size (for tests and benchmarks) and emptying it.
qsizetype memoSize();
void clearMemo();

inline constexpr qsizetype memoLimit = 32;

} // namespace qm::Treemap
