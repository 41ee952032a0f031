#include "Core/FileLists/TreemapNavigation.h"

#include "Core/FileLists/ReclaimCard.h"
#include "Core/FileLists/Treemap.h"

#include <algorithm>

namespace qm::TreemapNavigation {

const FolderNode& current(const TreemapData& data, const std::optional<QString>& focus)
{
    if (focus) {
        if (const auto found = data.byPath.constFind(*focus); found != data.byPath.cend())
            return **found;
    }
    return data.entry;
}

std::optional<QString> upTarget(const TreemapData& data, const FolderNode& node)
{
    auto parent = data.parent.constFind(node.path);
    if (parent == data.parent.cend())
        return std::nullopt;
    QString p = *parent;
    // Levels a descent passes through are passed on the way up too; a chain can never be longer than
    // the map, so a loop in a damaged map ends.
    for (qsizetype hops = 0; data.landing.contains(p); ++hops) {
        const auto up = data.parent.constFind(p);
        if (up == data.parent.cend() || hops > data.parent.size())
            return std::nullopt;
        p = *up;
    }
    return p;
}

bool canGoUp(const TreemapData& data, const FolderNode& node)
{
    return node.path != data.entry.path && upTarget(data, node).has_value();
}

Descent descend(const TreemapData& data, const FolderNode& node)
{
    if (node.isMerged)
        return {std::nullopt, true};
    return {data.landing.value(node.path, node.path), false};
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
    if (out.rest >= 1)
        weights.append(double(out.rest));
    out.rects = Treemap::layout(weights, QRectF(QPointF(0, 0), size));
    out.rects.resize(out.shown.size());
    return out;
}

int sideRows(double height)
{
    return int(std::max<qint64>(1, ReclaimCard::saturatingWhole(((height - 26) + 6) / 40)));
}

} // namespace qm::TreemapNavigation
