#include "Core/Dashboard/TreemapBuilder.h"

#include <QCoreApplication>

#include <algorithm>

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

class Cutter {
public:
    Cutter(const IntelligenceThresholds& thresholds, const std::function<bool()>& isCancelled)
        : m_thresholds(thresholds), m_isCancelled(isCancelled)
    {
    }

    bool cancelled() const { return m_cancelled; }
    QHash<QString, FolderNode> byPath;
    QHash<QString, QString> parent;

    void registerNode(const FolderNode& node)
    {
        byPath.insert(node.path, node);
        for (const FolderNode& child : node.children) {
            parent.insert(child.path, node.path);
            if (child.isMerged) {
                byPath.insert(child.path, child);
                for (const FolderNode& member : child.children)
                    parent.insert(member.path, node.path);
            }
        }
    }

    FolderNode present(const FolderNode& node)
    {
        ++m_visits;
        if (m_visits % 1024 == 0 && m_isCancelled && m_isCancelled())
            m_cancelled = true;
        FolderNode shown = node;
        shown.children = cutLevel(node.children, node.bytes, node.path, node.depth);
        shown.isMerged = false;
        registerNode(shown);
        return shown;
    }

    QList<FolderNode> cutLevel(const QList<FolderNode>& children, qint64 parentBytes, const QString& parentPath, int depth)
    {
        QList<const FolderNode*> kept;
        for (const FolderNode& child : children) {
            if (child.bytes > 0)
                kept.append(&child);
        }
        std::stable_sort(kept.begin(), kept.end(), [](const FolderNode* a, const FolderNode* b) { return a->bytes > b->bytes; });
        if (kept.isEmpty())
            return {};
        QList<FolderNode> shown;
        shown.append(present(*kept.constFirst()));
        const double threshold = m_thresholds.treemapMergeShare * double(parentBytes);
        QList<const FolderNode*> small;
        for (qsizetype i = 1; i < kept.size(); ++i) {
            if (double(kept[i]->bytes) < threshold)
                small.append(kept[i]);
            else
                shown.append(present(*kept[i]));
        }
        if (small.size() == 1) {
            shown.append(present(*small.constFirst()));
        } else if (small.size() >= 2) {
            FolderNode other;
            other.path = TreemapData::otherPath(parentPath);
            other.name = QCoreApplication::translate("Treemap", "Other (%1 folders)").arg(small.size());
            other.depth = depth + 1;
            for (const FolderNode* s : small) {
                other.children.append(present(*s));
                other.files += s->files;
                other.bytes += s->bytes;
            }
            other.isMerged = true;
            shown.append(other);
        }
        std::stable_sort(shown.begin(), shown.end(), [](const FolderNode& a, const FolderNode& b) { return a.bytes > b.bytes; });
        return shown;
    }

private:
    const IntelligenceThresholds& m_thresholds;
    const std::function<bool()>& m_isCancelled;
    qint64 m_visits = 0;
    bool m_cancelled = false;
};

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

    QList<FolderNode> candidates = primary->children;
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
    const qsizetype nodes = countNodes(*primary) + candidates.size();
    cutter.byPath.reserve(nodes);
    cutter.parent.reserve(nodes);
    FolderNode root;
    root.path = primary->path;
    root.name = primary->name;
    root.depth = primary->depth;
    root.directFiles = primary->directFiles;
    root.directBytes = primary->directBytes;
    root.files = rootFiles;
    root.bytes = rootBytes;
    root.children = cutter.cutLevel(candidates, rootBytes, primary->path, primary->depth);
    cutter.registerNode(root);
    if (cutter.cancelled() || (isCancelled && isCancelled()))
        return TreemapData::empty();

    TreemapData data;
    for (auto it = cutter.byPath.cbegin(); it != cutter.byPath.cend(); ++it) {
        if (it->isMerged)
            continue;
        const FolderNode* current = &it.value();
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
        if (current->path != it.key())
            data.landing.insert(it.key(), current->path);
    }
    auto landed = data.landing.constFind(root.path);
    if (landed != data.landing.cend() && cutter.byPath.contains(*landed))
        data.entry = cutter.byPath.value(*landed);
    else
        data.entry = root;
    data.root = std::move(root);
    data.byPath = std::move(cutter.byPath);
    data.parent = std::move(cutter.parent);
    data.total = rootBytes;
    data.confidence = Confidence::exact;
    return data;
}

} // namespace qm
