#include "Core/Dashboard/FolderNode.h"

#include "Platform/LargePageMemory.h"
#include "Platform/ParallelChunks.h"
#include "Core/Dashboard/PathIndex.h"
#include "Core/Index/IndexScope.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace qm {

const FolderNode& FolderNode::empty()
{
    static const FolderNode node;
    return node;
}

FolderNode FolderNode::top() const
{
    FolderNode node = *this;
    for (FolderNode& child : node.children)
        child.children = {};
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

// Threads for the parts of the build that read records independently.
constexpr int chunkCount = 4;
// Below this many records one thread does it all.
constexpr qsizetype parallelFrom = 8192;

using Entries = LargePageMemory::Vector<DirectoryRecords::const_iterator>;
// Per-slot columns; over a large index each is megabytes, made and dropped with every build.
using Sizes = LargePageMemory::Vector<qint64>;
using SlotColumn = LargePageMemory::Vector<int>;

// The folders as numbered slots with children in flat ranges, so sizes can be summed and children
// ordered before a single node is made, and every node is made once, in its final place. The records
// are the first slots, numbered in the map's iteration order so that the map's own index finds them;
// folders listed by a record but without one of their own follow.
struct Slots {
    const DirectoryRecords& records;
    Entries entries;   // entries[slot] for the records' slots
    PathIndex missing;   // slot - records
    Sizes files;   // direct
    Sizes bytes;
    Sizes treeFiles;   // the whole subtree
    Sizes treeBytes;
    SlotColumn parent;
    // The name a parent's record lists the folder by, shared with the record; null: none listed it.
    LargePageMemory::Vector<QString> names;
    SlotColumn firstChild;   // children of slot s: kids[firstChild[s] .. firstChild[s + 1])
    SlotColumn kids;

    explicit Slots(const DirectoryRecords& directories) : records(directories) {}

    int recordCount() const { return int(entries.size()); }
    int size() const { return recordCount() + missing.size(); }
    const QString& path(int slot) const
    {
        return slot < recordCount() ? entries[std::size_t(slot)].key() : missing.path(slot - recordCount());
    }
    // The slot of `path`, or -1.
    int find(QStringView path) const
    {
        if (const qsizetype record = records.positionOf(path); record >= 0)
            return int(record);
        const int other = missing.find(path);
        return other < 0 ? -1 : recordCount() + other;
    }
    int addMissing(QStringView path)
    {
        if (const int slot = find(path); slot >= 0)
            return slot;
        const int slot = recordCount() + missing.add(path);
        files.push_back(0);
        bytes.push_back(0);
        parent.push_back(-1);
        names.emplace_back();
        return slot;
    }
};

// Largest first; equal sizes keep their order. Children lists are short, so insertion sort mostly.
void sortBySize(int* first, int* last, const Sizes& size)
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

// Makes the node of `slot` with everything below it; a slot with a made subtree in `done` takes it.
FolderNode make(const Slots& s, int slot, int depth, std::vector<FolderNode>* done = nullptr,
                const SlotColumn* doneOf = nullptr)
{
    if (doneOf && (*doneOf)[std::size_t(slot)] >= 0)
        return std::move((*done)[std::size_t((*doneOf)[std::size_t(slot)])]);
    FolderNode node;
    node.path = s.path(slot);
    const QString& listed = s.names[std::size_t(slot)];
    node.name = listed.isNull() ? FolderNode::nameOf(node.path) : listed;
    node.depth = depth;
    node.directFiles = s.files[std::size_t(slot)];
    node.directBytes = s.bytes[std::size_t(slot)];
    node.files = s.treeFiles[std::size_t(slot)];
    node.bytes = s.treeBytes[std::size_t(slot)];
    const int first = s.firstChild[std::size_t(slot)];
    const int last = s.firstChild[std::size_t(slot) + 1];
    if (last > first) {
        node.children.reserve(last - first);
        for (int i = first; i < last; ++i)
            node.children.append(make(s, s.kids[std::size_t(i)], depth + 1, done, doneOf));
    }
    return node;
}

// A listed subfolder of a record: the slot it names, or the place of its path among the chunk's
// paths that no record has.
struct Listing {
    int self;
    int child;   // < 0: missing, its path at missing[-1 - child]
    const QString* name;   // in the record's list; a plain name (no '/') links the record as the child's parent
};
struct ChunkListings {
    std::vector<Listing> listed;
    std::vector<QString> missing;
};

// Records first, numbered in map order, with their sizes.
void numberRecords(Slots& s, int chunks)
{
    const qsizetype records = s.records.size();
    s.entries.reserve(std::size_t(records));
    for (auto it = s.records.cbegin(); it != s.records.cend(); ++it)
        s.entries.push_back(it);
    s.files.resize(std::size_t(records));
    s.bytes.resize(std::size_t(records));
    s.parent.assign(std::size_t(records), -1);
    s.names.resize(std::size_t(records));
    forChunks(records, chunks, [&](int, qsizetype begin, qsizetype end) {
        for (qsizetype i = begin; i < end; ++i) {
            const auto& it = s.entries[std::size_t(i)];
            s.files[std::size_t(i)] = it->totalFiles();
            s.bytes[std::size_t(i)] = it->totalBytes();
        }
    });
}

// Listed subfolders, looked up at once; the links are then applied in map and listing order, so
// that subfolders no record has are numbered in that order and a later listing wins.
void linkListedSubfolders(Slots& s, int chunks)
{
    const Entries& entries = s.entries;
    std::vector<ChunkListings> listings(static_cast<std::size_t>(chunks));
    forChunks(qsizetype(entries.size()), chunks, [&](int chunk, qsizetype begin, qsizetype end) {
        std::vector<Listing>& out = listings[std::size_t(chunk)].listed;
        std::vector<QString>& missing = listings[std::size_t(chunk)].missing;
        // A tree's records list about one subfolder each.
        out.reserve(std::size_t(end - begin) + 16);
        // Child paths are composed in one reused buffer; only children missing from the map keep a copy.
        QString childPath;
        for (qsizetype i = begin; i < end; ++i) {
            const QString& key = entries[std::size_t(i)].key();
            const qsizetype prefix = key == QLatin1String("/") ? 0 : key.size();
            for (const QString& name : entries[std::size_t(i)]->subfolders) {
                childPath.resize(0);
                childPath.append(QStringView(key).left(prefix));
                childPath.append(QLatin1Char('/'));
                childPath.append(name);
                const bool links = !name.isEmpty() && !name.contains(QLatin1Char('/'));
                int child = s.find(childPath);
                if (child < 0) {
                    missing.push_back(childPath);
                    child = -int(missing.size());
                }
                out.push_back({int(i), child, links ? &name : nullptr});
            }
        }
    });
    // A linked child's path ends in "/" and the listed name, so the name is the one its path gives.
    for (const ChunkListings& chunk : listings) {
        for (const Listing& l : chunk.listed) {
            const int child = l.child >= 0 ? l.child : s.addMissing(chunk.missing[std::size_t(-1 - l.child)]);
            if (child != l.self && l.name) {
                s.parent[std::size_t(child)] = l.self;
                s.names[std::size_t(child)] = *l.name;
            }
        }
    }
}

// Every folder's parent (the listing's, else the folder of its path) and the children in flat
// ranges; returns the folders without a parent. Every parent path is shorter than its child's, so
// the links form no cycle.
std::vector<int> arrangeChildren(Slots& s)
{
    const int count = s.size();
    std::vector<int> top;
    SlotColumn childCount(std::size_t(count) + 1, 0);
    for (int slot = 0; slot < count; ++slot) {
        int& parent = s.parent[std::size_t(slot)];
        if (parent < 0)
            parent = s.find(IndexScope::parentPath(s.path(slot)));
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
    SlotColumn& next = childCount;
    std::copy(s.firstChild.begin(), s.firstChild.end() - 1, next.begin());
    for (int slot = 0; slot < count; ++slot) {
        const int parent = s.parent[std::size_t(slot)];
        if (parent >= 0)
            s.kids[std::size_t(next[std::size_t(parent)]++)] = slot;
    }
    return top;
}

// The folders in breadth-first order from the top ones, and the depth of each.
struct Levels {
    SlotColumn order;
    SlotColumn depthOf;
};

// Whole sizes: parents come before their children in breadth-first order, so a backward sweep adds
// every folder into its parent after its own children were added into it. Then every list of
// children, and the top folders, largest first.
Levels sumSubtrees(Slots& s, std::vector<int>& top)
{
    const int count = s.size();
    Levels levels{SlotColumn(top.begin(), top.end()), SlotColumn(std::size_t(count), 0)};
    SlotColumn& order = levels.order;
    order.reserve(std::size_t(count));
    for (std::size_t i = 0; i < order.size(); ++i) {
        const int slot = order[i];
        for (int k = s.firstChild[std::size_t(slot)]; k < s.firstChild[std::size_t(slot) + 1]; ++k) {
            order.push_back(s.kids[std::size_t(k)]);
            levels.depthOf[std::size_t(s.kids[std::size_t(k)])] = levels.depthOf[std::size_t(slot)] + 1;
        }
    }
    s.treeFiles = s.files;
    s.treeBytes = s.bytes;
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const int parent = s.parent[std::size_t(*it)];
        if (parent >= 0) {
            s.treeFiles[std::size_t(parent)] += s.treeFiles[std::size_t(*it)];
            s.treeBytes[std::size_t(parent)] += s.treeBytes[std::size_t(*it)];
        }
    }
    for (int slot = 0; slot < count; ++slot)
        sortBySize(s.kids.data() + s.firstChild[std::size_t(slot)], s.kids.data() + s.firstChild[std::size_t(slot) + 1],
                   s.treeBytes);
    sortBySize(top.data(), top.data() + top.size(), s.treeBytes);
    return levels;
}

// The subtrees made ahead on several threads, and which slot's subtree each one is.
struct MadeAhead {
    std::vector<FolderNode> done;
    SlotColumn doneOf;
};

// The subtrees below the first level with enough folders are made at once, so that the levels above
// them only take them in.
MadeAhead makeSubtreesAtOnce(const Slots& s, const Levels& levels, int chunks)
{
    MadeAhead made;
    std::vector<int> levelSize;
    for (int slot : levels.order) {
        const int d = levels.depthOf[std::size_t(slot)];
        if (std::size_t(d) >= levelSize.size())
            levelSize.resize(std::size_t(d) + 1, 0);
        ++levelSize[std::size_t(d)];
    }
    int cut = 0;
    while (std::size_t(cut) + 1 < levelSize.size() && levelSize[std::size_t(cut)] < 64)
        ++cut;
    std::vector<int> tasks;
    made.doneOf.assign(std::size_t(s.size()), -1);
    for (int slot : levels.order) {
        if (levels.depthOf[std::size_t(slot)] == cut) {
            made.doneOf[std::size_t(slot)] = int(tasks.size());
            tasks.push_back(slot);
        }
    }
    made.done.resize(tasks.size());
    std::atomic<std::size_t> next{0};
    forChunks(chunks, chunks, [&](int, qsizetype, qsizetype) {
        for (std::size_t t = next++; t < tasks.size(); t = next++)
            made.done[t] = make(s, tasks[t], cut);
    });
    return made;
}

} // namespace

FolderNode FolderNode::build(const StorageSnapshot& snapshot)
{
    return build(snapshot.directories);
}

FolderNode FolderNode::build(const DirectoryRecords& directories)
{
    const qsizetype records = directories.size();
    if (records == 0)
        return empty();
    const int chunks = records >= parallelFrom ? chunkCount : 1;
    Slots s(directories);
    numberRecords(s, chunks);
    linkListedSubfolders(s, chunks);
    std::vector<int> top = arrangeChildren(s);
    const Levels levels = sumSubtrees(s, top);

    MadeAhead ahead;
    if (chunks > 1)
        ahead = makeSubtreesAtOnce(s, levels, chunks);
    std::vector<FolderNode>* made = chunks > 1 ? &ahead.done : nullptr;
    const SlotColumn* madeOf = chunks > 1 ? &ahead.doneOf : nullptr;

    if (top.size() == 1)
        return make(s, top.front(), 0, made, madeOf);
    FolderNode joined;
    joined.children.reserve(qsizetype(top.size()));
    for (int slot : top) {
        joined.children.append(make(s, slot, 0, made, madeOf));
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
