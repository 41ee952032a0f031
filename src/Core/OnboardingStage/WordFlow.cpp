/*
 * Breaks words into rows greedily and derives both the size and the frames from those rows.
 * sizeThatFits() and place() each call rows() afresh, so they agree only when given the same words
 * and width.
 */
#include "Core/OnboardingStage/WordFlow.h"

#include <algorithm>

namespace qm {

QList<WordFlow::Row> WordFlow::rows(const QList<QSizeF>& words, double maxWidth) const
{
    QList<Row> out{Row{}};
    for (int i = 0; i < words.size(); ++i) {
        const QSizeF& word = words[i];
        // An empty row takes its word whatever the width. With spacing 5 and width 100, a row of
        // 60 keeps a word of 35 and breaks before one of 36.
        if (!out.last().indices.isEmpty() && maxWidth < out.last().width + spacing + word.width())
            out.append(Row{});
        Row& row = out.last();
        row.width += word.width() + (row.indices.isEmpty() ? 0 : spacing);
        row.height = std::max(row.height, word.height());
        row.indices.append(i);
    }
    return out;
}

QSizeF WordFlow::sizeThatFits(const QList<QSizeF>& words, double proposedWidth) const
{
    if (words.isEmpty())
        return {0, 0};
    const QList<Row> laid = rows(words, proposedWidth);
    double width = 0;
    double height = lineSpacing * (laid.size() - 1);
    for (const Row& row : laid) {
        width = std::max(width, row.width);
        height += row.height;
    }
    return {width, height};
}

QList<QRectF> WordFlow::place(const QList<QSizeF>& words, const QRectF& bounds) const
{
    QList<QRectF> frames(words.size());
    double y = bounds.top();
    for (const Row& row : rows(words, bounds.width())) {
        // An overflowing centred row starts left of the bounds: 120 wide in 100 gives an offset of
        // -10.
        double x = bounds.left() + (centered ? (bounds.width() - row.width) / 2 : 0);
        for (int i : row.indices) {
            const QSizeF& word = words[i];
            frames[i] = QRectF(QPointF(x, y + (row.height - word.height()) / 2), word);
            x += word.width() + spacing;
        }
        y += row.height + lineSpacing;
    }
    return frames;
}

} // namespace qm
