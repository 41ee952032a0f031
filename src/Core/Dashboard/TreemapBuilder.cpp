#include "Core/Dashboard/TreemapBuilder.h"

#include <QCoreApplication>

#include <algorithm>
#include <optional>
#include <vector>

namespace qm {

const TreemapData& TreemapData::empty()
{
    static const TreemapData data;
    return data;
}

QString TreemapData::otherPath(const QString& folder)
{
    return folder + QLatin1Char('/') + QChar(0x0002) + QStringLiteral("other");
}

namespace {

bool larger(const FolderNode& a, const FolderNode& b)
{
    return a.bytes > b.bytes;
}

// Cuts the tree. Registering the cut nodes by path comes afterwards, so that the two maps can be
// filled at the same time.
class Cutter {
public:
    Cutter(const IntelligenceThresholds& thresholds, const std::function<bool()>& isCancelled)
        : m_thresholds(thresholds), m_isCancelled(isCancelled)
    {
    }

    bool cancelled() const { return m_cancelled; }

    // The node as shown, or nothing when that is the node itself: a subtree that cutting leaves as
    // it is keeps sharing the tree's lists instead of being copied node by node.
    std::optional<FolderNode> present(const FolderNode& node)
    {
        ++m_visits;
        if (m_visits % 1024 == 0 && m_isCancelled && m_isCancelled())
            m_cancelled = true;
        FolderNodeList cut;
        const bool levelChanged = cutLevel(node.children, node.bytes, node.path, node.depth, cut);
        if (!levelChanged && !node.isMerged)
            return std::nullopt;
        FolderNode shown = node;
        if (levelChanged)
            shown.children = std::move(cut);
        shown.isMerged = false;
        return shown;
    }

    // Cuts one level into `shown`. Answers false, leaving `shown` empty, when the level comes out as
    // `children` exactly: nothing dropped, merged, reordered or changed below.
    bool cutLevel(const FolderNodeList& children, qint64 parentBytes, const QString& parentPath, int depth,
                  FolderNodeList& shown)
    {
        // The kept children sit on one shared stack above the levels being cut, not in a list each.
        const std::size_t base = m_kept.size();
        for (const FolderNode& child : children) {
            if (child.bytes > 0)
                m_kept.push_back(&child);
        }
        const std::size_t count = m_kept.size() - base;
        if (count == 0)
            return !children.isEmpty();
        const auto byBytes = [](const FolderNode* a, const FolderNode* b) { return a->bytes > b->bytes; };
        // A folder tree's children come largest first already.
        const bool wasSorted = std::is_sorted(m_kept.begin() + std::ptrdiff_t(base), m_kept.end(), byBytes);
        if (!wasSorted)
            std::stable_sort(m_kept.begin() + std::ptrdiff_t(base), m_kept.end(), byBytes);

        // Sorted largest first, the small children (below the threshold, past the first) are a tail.
        const double threshold = m_thresholds.treemapMergeShare * double(parentBytes);
        std::size_t firstSmall = 1;
        while (firstSmall < count && !(double(m_kept[base + firstSmall]->bytes) < threshold))
            ++firstSmall;
        const std::size_t small = count - firstSmall;
        const std::size_t single = small >= 2 ? firstSmall : count;   // presented as themselves

        // The list is only made once something differs from `children`.
        bool changed = !(wasSorted && count == std::size_t(children.size()) && small < 2);
        const qsizetype listed = qsizetype(small >= 2 ? firstSmall + 1 : count);
        if (changed)
            shown.reserve(listed);
        for (std::size_t i = 0; i < single; ++i) {
            std::optional<FolderNode> node = present(*m_kept[base + i]);
            if (node && !changed) {
                changed = true;
                shown.reserve(listed);
                for (std::size_t j = 0; j < i; ++j)
                    shown.append(*m_kept[base + j]);
            }
            if (changed)
                shown.append(node ? std::move(*node) : *m_kept[base + i]);
        }
        if (small >= 2) {
            FolderNode other;
            other.path = TreemapData::otherPath(parentPath);
            other.name = QCoreApplication::translate("Treemap", "Other (%1 folders)").arg(small);
            other.depth = depth + 1;
            other.children.reserve(qsizetype(small));
            for (std::size_t i = firstSmall; i < count; ++i) {
                const FolderNode& member = *m_kept[base + i];
                other.files += member.files;
                other.bytes += member.bytes;
                std::optional<FolderNode> node = present(member);
                other.children.append(node ? std::move(*node) : member);
            }
            other.isMerged = true;
            shown.append(std::move(other));
        }
        m_kept.resize(base);
        // Only an Other block, added last, can be out of place.
        if (changed && !std::is_sorted(shown.cbegin(), shown.cend(), larger))
            shown.stableSort(larger);
        return changed;
    }

private:
    const IntelligenceThresholds& m_thresholds;
    const std::function<bool()>& m_isCancelled;
    qint64 m_visits = 0;
    bool m_cancelled = false;
    std::vector<const FolderNode*> m_kept;
};

// Walks the cut tree in the order its nodes were presented (the members of an Other block after
// the level's shown folders), each node after everything below it, so a path met twice ends with
// the same entry as when every node was registered the moment it was presented.
template <typename F>
void eachPresented(const FolderNode& node, const F& visit)
{
    const FolderNode* other = nullptr;
    for (const FolderNode& child : node.children) {
        if (child.isMerged)
            other = &child;
        else
            eachPresented(child, visit);
    }
    if (other) {
        for (const FolderNode& member : other->children)
            eachPresented(member, visit);
    }
    visit(node);
}

// Every node by path, and the parent of each: a node's children (and an Other block's members)
// were registered before the node itself, the Other block is registered with its level.
void registerNodes(const FolderNode& root, TreemapLinks& links)
{
    eachPresented(root, [&](const FolderNode& node) {
        const int row = links.add(node);
        for (const FolderNode& child : node.children) {
            const int childRow = child.isMerged ? links.add(child) : links.find(child.path);
            links.setParent(childRow, row);
            if (child.isMerged) {
                for (const FolderNode& member : child.children)
                    links.setParent(links.find(member.path), row);
            }
        }
    });
}

qsizetype countNodes(const FolderNode& node)
{
    qsizetype n = 1;
    for (const FolderNode& child : node.children)
        n += countNodes(child);
    return n;
}

} // namespace

TreemapData TreemapBuilder::build(const FolderNode& tree, const QString& primaryRoot, const QStringList& otherRoots,
                                  const IntelligenceThresholds& thresholds, const std::function<bool()>& isCancelled)
{
    const FolderNode* primary = nullptr;
    if (tree.path == primaryRoot) {
        primary = &tree;
    } else {
        for (const FolderNode& child : tree.children) {
            if (child.path == primaryRoot) {
                primary = &child;
                break;
            }
        }
        if (!primary)
            primary = tree.descendant(primaryRoot);
    }
    if (!primary)
        return TreemapData::empty();

    FolderNodeList candidates = primary->children;
    if (primary != &tree) {
        for (const QString& path : otherRoots) {
            if (path == primary->path || path == tree.path)
                continue;
            for (const FolderNode& child : tree.children) {
                if (child.path == path) {
                    candidates.append(child);
                    break;
                }
            }
        }
    }
    qint64 rootBytes = primary->directBytes;
    qint64 rootFiles = primary->directFiles;
    for (const FolderNode& c : candidates) {
        rootBytes += c.bytes;
        rootFiles += c.files;
    }
    Cutter cutter(thresholds, isCancelled);
    FolderNode root;
    root.path = primary->path;
    root.name = primary->name;
    root.depth = primary->depth;
    root.directFiles = primary->directFiles;
    root.directBytes = primary->directBytes;
    root.files = rootFiles;
    root.bytes = rootBytes;
    if (!cutter.cutLevel(candidates, rootBytes, primary->path, primary->depth, root.children))
        root.children = candidates;
    if (cutter.cancelled() || (isCancelled && isCancelled()))
        return TreemapData::empty();

    // The nodes are registered where they will stay: in the tree every copy of the data shares.
    const auto cut = std::make_shared<const FolderNode>(std::move(root));
    TreemapData data;
    TreemapLinks& links = data.links;
    links.reserve(countNodes(*cut) + 1);
    registerNodes(*cut, links);

    for (int row = 0; row < int(links.size()); ++row) {
        const FolderNode* current = &links.node(row);
        if (current->isMerged)
            continue;
        int hops = 0;
        while (current->bytes > 0 && !current->children.isEmpty()) {
            const FolderNode* biggest = &current->children.constFirst();
            for (const FolderNode& child : current->children) {
                if (child.bytes > biggest->bytes)
                    biggest = &child;
            }
            if (biggest->isMerged || biggest->children.isEmpty()
                || !(double(biggest->bytes) / double(current->bytes) > thresholds.treemapDescendShare))
                break;
            current = biggest;
            if (++hops >= maximumHops)
                break;
        }
        if (current->path != links.path(row))
            links.setLanding(row, links.find(current->path));
    }
    const FolderNode* landed = nullptr;
    if (const QString* target = links.landingOf(cut->path))
        landed = links.nodeAt(*target);
    data.entry = landed ? *landed : *cut;
    data.root = *cut;
    data.tree = cut;
    data.total = rootBytes;
    data.confidence = Confidence::exact;
    return data;
}

} // namespace qm
