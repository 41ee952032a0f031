#pragma once

// Line breaking for a heading whose words stay separate pieces (each animates on its own): words of
// given sizes are laid in rows like text, a gap `spacing` between neighbours of a row and
// `lineSpacing` between rows. A word goes on the current row while the row, a gap and the word fit
// in the width (exactly fitting stays); a word wider than the width is never split: it sits alone
// on its row and overflows it. Rows are centred in the bounds or start at their leading edge; words
// are centred vertically on their row. Nothing is cached between passes. Pure; never fails.

#include <QList>
#include <QRectF>
#include <QSizeF>

#include <limits>

namespace qm {

struct WordFlow {
    double spacing = 0;
    double lineSpacing = 0;
    bool centered = false;

    struct Row {
        QList<int> indices;   // the words' positions, in order
        double width = 0;     // the words' widths plus the gaps between them
        double height = 0;    // the tallest word
        bool operator==(const Row&) const = default;
    };

    static constexpr double unlimited = std::numeric_limits<double>::infinity();

    QList<Row> rows(const QList<QSizeF>& words, double maxWidth) const;
    // The size the words take in `proposedWidth` (unlimited: none proposed); 0 x 0 without words.
    QSizeF sizeThatFits(const QList<QSizeF>& words, double proposedWidth = unlimited) const;
    // Each word's frame, in order, laid out in `bounds`.
    QList<QRectF> place(const QList<QSizeF>& words, const QRectF& bounds) const;
};

} // namespace qm
