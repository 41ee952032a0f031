#include "Core/Dashboard/FolderNode.h"

#include "Core/Index/IndexScope.h"

#include <algorithm>
#include <vector>

namespace qm {

const FolderNode& FolderNode::empty()
{
    static const FolderNode node;
    return node;
}

QString FolderNode::nameOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0 || slash == path.size() - 1)
        return path;
    return path.mid(slash + 1);
}

namespace {

struct Slots {
    QHash<QString, int> lookup;
    QStringList paths;
    std::vector<qint64> files;
    std::vector<qint64> bytes;
    std::vector<std::vector<int>> children;
    std::vector<int> parent;

    int slotOf(const QString& path)
    {
        auto it = lookup.constFind(path);
        if (it != lookup.cend())
            return *it;
        const int slot = int(paths.size());
        lookup.insert(path, slot);
        paths.append(path);
        files.push_back(0);
        bytes.push_back(0);
        parent.push_back(-1);
        return slot;
    }
};

void sortBySize(QList<FolderNode>& nodes)
{
    std::stable_sort(nodes.begin(), nodes.end(),
                     [](const FolderNode& a, const FolderNode& b) { return a.bytes > b.bytes; });
}

FolderNode make(const Slots& s, int slot, int depth)
{
    FolderNode node;
    node.path = s.paths[slot];
    node.name = FolderNode::nameOf(node.path);
    node.depth = depth;
    node.directFiles = s.files[std::size_t(slot)];
    node.directBytes = s.bytes[std::size_t(slot)];
    node.files = node.directFiles;
    node.bytes = node.directBytes;
    const auto& kids = s.children[std::size_t(slot)];
    node.children.reserve(qsizetype(kids.size()));
    for (int child : kids) {
        node.children.append(make(s, child, depth + 1));
        node.files += node.children.constLast().files;
        node.bytes += node.children.constLast().bytes;
    }
    sortBySize(node.children);
    return node;
}

} // namespace

FolderNode FolderNode::build(const StorageSnapshot& snapshot)
{
    return build(snapshot.directories);
}

FolderNode FolderNode::build(const QHash<QString, DirectoryAggregate>& directories)
{
    Slots s;
    s.lookup.reserve(directories.size() * 2);
    s.paths.reserve(directories.size() * 2);
    for (auto it = directories.cbegin(); it != directories.cend(); ++it) {
        const int slot = s.slotOf(it.key());
        s.files[std::size_t(slot)] = it->totalFiles();
        s.bytes[std::size_t(slot)] = it->totalBytes();
    }
    // Child paths are composed in one reused buffer; only children missing from the map keep a copy.
    QString childPath;
    for (auto it = directories.cbegin(); it != directories.cend(); ++it) {
        const int self = s.lookup.value(it.key());
        const qsizetype prefix = it.key() == QLatin1String("/") ? 0 : it.key().size();
        for (const QString& name : it->subfolders) {
            // A listed child's parent is known here, which spares most parent-path lookups below.
            childPath.resize(0);
            childPath.append(QStringView(it.key()).left(prefix));
            childPath.append(QLatin1Char('/'));
            childPath.append(name);
            const int child = s.slotOf(childPath);
            if (child != self && !name.isEmpty() && !name.contains(QLatin1Char('/')))
                s.parent[std::size_t(child)] = self;
        }
    }
    if (s.paths.isEmpty())
        return empty();

    s.children.resize(std::size_t(s.paths.size()));
    std::vector<int> top;
    for (int slot = 0; slot < int(s.paths.size()); ++slot) {
        int parent = s.parent[std::size_t(slot)];
        if (parent < 0)
            parent = s.lookup.value(IndexScope::parentPath(s.paths[slot]), -1);
        if (parent >= 0 && parent != slot)
            s.children[std::size_t(parent)].push_back(slot);
        else
            top.push_back(slot);
    }
    QList<FolderNode> roots;
    for (int slot : top)
        roots.append(make(s, slot, 0));
    sortBySize(roots);
    if (roots.size() == 1)
        return roots.takeFirst();
    FolderNode joined;
    for (const FolderNode& node : roots) {
        joined.files += node.files;
        joined.bytes += node.bytes;
    }
    joined.children = std::move(roots);
    return joined;
}

const FolderNode* FolderNode::descendant(const QString& target) const
{
    if (target == path)
        return this;
    const FolderNode* current = this;
    for (;;) {
        const FolderNode* next = nullptr;
        for (const FolderNode& child : current->children) {
            if (child.path == target || IndexScope::covers(child.path, target)) {
                next = &child;
                break;
            }
        }
        if (!next)
            return nullptr;
        if (next->path == target)
            return next;
        current = next;
    }
}

} // namespace qm
