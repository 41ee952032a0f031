/*
 * Translates between paths and levels of a prepared treemap and lays one level out. `descend` and
 * `upTarget` give a path, which `current` resolves to a node. Both use the landings in `links`: a
 * descent jumps ahead to the landing, and the way up skips the levels that have one, so the two
 * directions agree. `level` depends on `Treemap::layout` returning its rectangles in the order of
 * the weights.
 */
#include "Core/FileLists/TreemapNavigation.h"

#include "Core/FileLists/ReclaimCard.h"
#include "Core/FileLists/Treemap.h"

#include <algorithm>
#include <limits>

namespace qm::TreemapNavigation {

// The result refers into `data` and must not outlive it.
const FolderNode& current(const TreemapData& data, const std::optional<QString>& focus)
{
    if (focus) {
        if (const FolderNode* found = data.links.nodeAt(*focus))
            return *found;
    }
    return data.entry;
}

std::optional<QString> upTarget(const TreemapData& data, const FolderNode& node)
{
    const TreemapLinks& links = data.links;
    const int row = links.find(node.path);
    // If B lies in A and lands on C, a click on B in A shows C; going up from C passes B and gives
    // A.
    int up = row == TreemapLinks::none ? TreemapLinks::none : links.parent(row);
    // Levels a descent passes through are passed on the way up too; a chain can never be longer than
    // the map, so a loop in a damaged map ends.
    for (qsizetype hops = 0; up != TreemapLinks::none && links.landing(up) != TreemapLinks::none; ++hops) {
        if (links.parent(up) == TreemapLinks::none || hops > links.size())
            return std::nullopt;
        up = links.parent(up);
    }
    if (up == TreemapLinks::none)
        return std::nullopt;
    return links.path(up);
}

bool canGoUp(const TreemapData& data, const FolderNode& node)
{
    // The entry is the top of the card, even if the map knows a parent for it.
    return node.path != data.entry.path && upTarget(data, node).has_value();
}

Descent descend(const TreemapData& data, const FolderNode& node)
{
    if (node.isMerged)
        return {std::nullopt, true};
    const QString* landing = data.links.landingOf(node.path);
    return {landing ? *landing : node.path, false};
}

QList<FolderNode> folders(const FolderNode& node)
{
    QList<FolderNode> out;
    for (const FolderNode& child : node.children)
        if (child.bytes > 0)
            out.append(child);
    std::stable_sort(out.begin(), out.end(), [](const FolderNode& a, const FolderNode& b) { return a.bytes > b.bytes; });
    return out;
}

Level level(const FolderNode& node, QSizeF size)
{
    Level out;
    qint64 shownBytes = 0;
    for (qsizetype i = 0; i < std::min<qsizetype>(shownLimit, node.children.size()); ++i) {
        if (node.children[i].bytes > 0) {
            out.shown.append(node.children[i]);
            shownBytes += node.children[i].bytes;
        }
    }
    out.rest = node.bytes - shownBytes;
    QList<double> weights;
    for (const FolderNode& child : out.shown)
        weights.append(double(child.bytes));
    // With 100 bytes in the node and blocks of 50 and 30, the rest of 20 becomes the third weight.
    // Children that sum to more than the node leave a negative rest, which gets no weight.
    if (out.rest >= 1)
        weights.append(double(out.rest));
    out.rects = Treemap::layout(weights, QRectF(QPointF(0, 0), size));
    // Works because the rest was appended last; its area stays blank.
    out.rects.resize(out.shown.size());
    return out;
}

int sideRows(double height)
{
    // 26 is the heading and a gap; the added 6 makes up for the last row having no gap below. A
    // height of 180 gives 160 / 40, so 4 rows.
    return int(std::max<qint64>(1, ReclaimCard::saturatingWhole(((height - 26) + 6) / 40)));
}

QList<MiniSegment> miniSegments(const QList<qint64>& bytes, double width)
{
    qint64 total = 0;
    for (const qint64 b : bytes)
        total = b > 0 && total > std::numeric_limits<qint64>::max() - b ? std::numeric_limits<qint64>::max()
                                                                         : total + std::max<qint64>(b, 0);
    total = std::max<qint64>(total, 1);
    // Gaps come off first: 60, 30 and 10 bytes in a width of 200 share 196, giving 117.6, 58.8 and
    // 19.6.
    const double room = width - double(bytes.size() - 1) * 2;
    QList<MiniSegment> out;
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out.append({std::max(room * double(bytes[i]) / double(total), 3.0), 1 - 0.14 * double(i)});
    return out;
}

} // namespace qm::TreemapNavigation
