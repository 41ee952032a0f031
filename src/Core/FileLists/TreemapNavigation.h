#pragma once

// Which level of the prepared treemap the "Where the space goes" card shows and where its clicks
// lead: the current node (a focus the snapshot does not know falls back to the entry), the level
// "Back" returns to (skipping levels a descent passes straight through; none on a broken parent
// chain), a descent (a merged block opens its list instead), and the blocks of one level (the first
// 60 children with bytes, and the rest, which has no block). Pure and any thread.

#include "Core/Dashboard/TreemapBuilder.h"

#include <QList>
#include <QRectF>

#include <optional>

namespace qm::TreemapNavigation {

const FolderNode& current(const TreemapData& data, const std::optional<QString>& focus);
std::optional<QString> upTarget(const TreemapData& data, const FolderNode& current);
bool canGoUp(const TreemapData& data, const FolderNode& current);

struct Descent {
    std::optional<QString> focus;    // the level to show next
    bool opensList = false;          // a merged block: its folders open in a list instead
    bool operator==(const Descent&) const = default;
};
Descent descend(const TreemapData& data, const FolderNode& node);

// Children with bytes, largest first (stable).
QList<FolderNode> folders(const FolderNode& current);

struct Level {
    QList<FolderNode> shown;         // of the first 60 children, those with bytes
    qint64 rest = 0;                 // the level's bytes not in a shown block
    QList<QRectF> rects;             // one per shown block (the rest's rectangle dropped)
};
Level level(const FolderNode& node, QSizeF size);

// The mini folder bar: one segment per folder, in order, 2 pt apart, as wide as its share of the
// folders' bytes (the total at least 1) but never under 3 pt, at opacity 1 − 0.14 i.
struct MiniSegment {
    double width = 0;
    double opacity = 1;
    bool operator==(const MiniSegment&) const = default;
};
QList<MiniSegment> miniSegments(const QList<qint64>& bytes, double width);

// Rows of 34 pt, 6 apart, under the 20 pt heading: at least one.
int sideRows(double height);

inline constexpr int shownLimit = 60;

} // namespace qm::TreemapNavigation
