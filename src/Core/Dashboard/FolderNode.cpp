#include "Core/Dashboard/FolderNode.h"

#include "Core/Dashboard/PathIndex.h"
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

// The folders as numbered slots with children in flat ranges, so sizes can be summed and children
// ordered before a single node is made, and every node is made once, in its final place.
struct Slots {
    PathIndex index;
    std::vector<qint64> files;
    std::vector<qint64> bytes;
    std::vector<int> parent;
    std::vector<int> firstChild;   // children of slot s: kids[firstChild[s] .. firstChild[s + 1])
    std::vector<int> kids;

    explicit Slots(qsizetype expected) : index(expected * 2)
    {
        files.reserve(std::size_t(expected));
        bytes.reserve(std::size_t(expected));
        parent.reserve(std::size_t(expected));
    }

    template <typename Text>
    int slotOf(const Text& path)
    {
        const int slot = index.add(path);
        if (slot == int(files.size())) {
            files.push_back(0);
            bytes.push_back(0);
            parent.push_back(-1);
        }
        return slot;
    }
};

// Largest first; equal sizes keep their order. Children lists are short, so insertion sort mostly.
void sortBySize(int* first, int* last, const std::vector<qint64>& size)
{
    const auto larger = [&](int a, int b) { return size[std::size_t(a)] > size[std::size_t(b)]; };
    if (last - first > 32) {
        std::stable_sort(first, last, larger);
        return;
    }
    for (int* i = first + 1; i < last; ++i) {
        const int v = *i;
        int* j = i;
        for (; j > first && larger(v, *(j - 1)); --j)
            *j = *(j - 1);
        *j = v;
    }
}

FolderNode make(const Slots& s, const std::vector<qint64>& files, const std::vector<qint64>& bytes, int slot, int depth)
{
    FolderNode node;
    node.path = s.index.path(slot);
    node.name = FolderNode::nameOf(node.path);
    node.depth = depth;
    node.directFiles = s.files[std::size_t(slot)];
    node.directBytes = s.bytes[std::size_t(slot)];
    node.files = files[std::size_t(slot)];
    node.bytes = bytes[std::size_t(slot)];
    const int first = s.firstChild[std::size_t(slot)];
    const int last = s.firstChild[std::size_t(slot) + 1];
    if (last > first) {
        node.children.reserve(last - first);
        for (int i = first; i < last; ++i)
            node.children.append(make(s, files, bytes, s.kids[std::size_t(i)], depth + 1));
    }
    return node;
}

} // namespace

FolderNode FolderNode::build(const StorageSnapshot& snapshot)
{
    return build(snapshot.directories);
}

FolderNode FolderNode::build(const QHash<QString, DirectoryAggregate>& directories)
{
    Slots s(directories.size());
    for (auto it = directories.cbegin(); it != directories.cend(); ++it) {
        const int slot = s.slotOf(it.key());
        s.files[std::size_t(slot)] = it->totalFiles();
        s.bytes[std::size_t(slot)] = it->totalBytes();
    }
    // Child paths are composed in one reused buffer; only children missing from the map keep a copy.
    QString childPath;
    int self = 0;   // the first loop numbered the records in this same order
    for (auto it = directories.cbegin(); it != directories.cend(); ++it, ++self) {
        const qsizetype prefix = it.key() == QLatin1String("/") ? 0 : it.key().size();
        for (const QString& name : it->subfolders) {
            // A listed child's parent is known here, which spares most parent-path lookups below.
            childPath.resize(0);
            childPath.append(QStringView(it.key()).left(prefix));
            childPath.append(QLatin1Char('/'));
            childPath.append(name);
            const int child = s.slotOf(QStringView(childPath));
            if (child != self && !name.isEmpty() && !name.contains(QLatin1Char('/')))
                s.parent[std::size_t(child)] = self;
        }
    }
    const int count = s.index.size();
    if (count == 0)
        return empty();

    // Every parent path is shorter than its child's, so the links form no cycle.
    std::vector<int> top;
    std::vector<int> childCount(std::size_t(count) + 1, 0);
    for (int slot = 0; slot < count; ++slot) {
        int& parent = s.parent[std::size_t(slot)];
        if (parent < 0)
            parent = s.index.find(IndexScope::parentPath(s.index.path(slot)));
        if (parent == slot)
            parent = -1;
        if (parent >= 0)
            ++childCount[std::size_t(parent)];
        else
            top.push_back(slot);
    }
    s.firstChild.assign(std::size_t(count) + 1, 0);
    for (int slot = 0; slot < count; ++slot)
        s.firstChild[std::size_t(slot) + 1] = s.firstChild[std::size_t(slot)] + childCount[std::size_t(slot)];
    s.kids.resize(std::size_t(s.firstChild[std::size_t(count)]));
    {
        std::vector<int> next(s.firstChild.begin(), s.firstChild.end() - 1);
        for (int slot = 0; slot < count; ++slot) {
            const int parent = s.parent[std::size_t(slot)];
            if (parent >= 0)
                s.kids[std::size_t(next[std::size_t(parent)]++)] = slot;
        }
    }

    // Whole sizes: parents come before their children in breadth-first order, so a backward sweep
    // adds every folder into its parent after its own children were added into it.
    std::vector<int> order(top);
    order.reserve(std::size_t(count));
    for (std::size_t i = 0; i < order.size(); ++i) {
        const int slot = order[i];
        for (int k = s.firstChild[std::size_t(slot)]; k < s.firstChild[std::size_t(slot) + 1]; ++k)
            order.push_back(s.kids[std::size_t(k)]);
    }
    std::vector<qint64> files(s.files);
    std::vector<qint64> bytes(s.bytes);
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const int parent = s.parent[std::size_t(*it)];
        if (parent >= 0) {
            files[std::size_t(parent)] += files[std::size_t(*it)];
            bytes[std::size_t(parent)] += bytes[std::size_t(*it)];
        }
    }
    for (int slot = 0; slot < count; ++slot)
        sortBySize(s.kids.data() + s.firstChild[std::size_t(slot)], s.kids.data() + s.firstChild[std::size_t(slot) + 1], bytes);
    sortBySize(top.data(), top.data() + top.size(), bytes);

    if (top.size() == 1)
        return make(s, files, bytes, top.front(), 0);
    FolderNode joined;
    joined.children.reserve(qsizetype(top.size()));
    for (int slot : top) {
        joined.children.append(make(s, files, bytes, slot, 0));
        joined.files += joined.children.constLast().files;
        joined.bytes += joined.children.constLast().bytes;
    }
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
