#include "Core/Dashboard/FolderNode.h"

#include "Platform/LargePageMemory.h"
#include "Platform/ParallelChunks.h"
#include "Core/Dashboard/PathIndex.h"
#include "Core/Index/IndexScope.h"

#include <algorithm>
#include <atomic>
#include <new>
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
    FolderNodeList shallow;
    shallow.reserve(children.size());
    for (const FolderNode& child : children) {
        FolderNode bare = child;
        bare.children = FolderNodeList();   // what lies below the child stays out
        shallow.append(std::move(bare));
    }
    node.children = std::move(shallow);
    return node;
}

FolderNodeList::Store* FolderNodeList::Store::make(qsizetype capacity, bool inLargePages)
{
    static_assert(sizeof(Store) % alignof(FolderNode) == 0);
    const std::size_t bytes = sizeof(Store) + std::size_t(capacity) * sizeof(FolderNode);
    void* room = inLargePages ? LargePageMemory::allocate(bytes) : ::operator new(bytes);
    Store* store = new (room) Store;
    store->capacity = capacity;
    store->inLargePages = inLargePages;
    return store;
}

void FolderNodeList::Store::release(Store* store) noexcept
{
    FolderNode* nodes = store->nodes();
    for (qsizetype i = 0; i < store->made; ++i)
        nodes[i].~FolderNode();
    const std::size_t bytes = sizeof(Store) + std::size_t(store->capacity) * sizeof(FolderNode);
    const bool inLargePages = store->inLargePages;
    store->~Store();
    if (inLargePages)
        LargePageMemory::release(store, bytes);
    else
        ::operator delete(store);
}

FolderNodeList::FolderNodeList(Store* store, FolderNode* first, qsizetype size, bool holds) noexcept
    : m_store(size > 0 ? store : nullptr), m_first(size > 0 ? first : nullptr), m_size(qint32(size)),
      m_holds(holds && size > 0)
{
    if (m_holds)
        m_store->holders.fetch_add(1, std::memory_order_relaxed);
}

FolderNodeList::FolderNodeList(std::initializer_list<FolderNode> nodes)
{
    reserve(qsizetype(nodes.size()));
    for (const FolderNode& node : nodes)
        append(node);
}

FolderNodeList::FolderNodeList(const QList<FolderNode>& nodes)
{
    reserve(nodes.size());
    for (const FolderNode& node : nodes)
        append(node);
}

FolderNode* FolderNodeList::own(qsizetype capacity)
{
    const bool alone = m_holds && m_store->holders.load(std::memory_order_acquire) == 1
                       && m_first == m_store->nodes() && m_size == m_store->made;
    if (alone && capacity <= m_store->capacity)
        return m_first;
    // Copied when shared, moved when this list held its store alone.
    Store* store = Store::make(std::max<qsizetype>(capacity, m_size), false);
    FolderNode* to = store->nodes();
    try {
        for (; store->made < m_size; ++store->made) {
            if (alone)
                new (to + store->made) FolderNode(std::move(m_first[store->made]));
            else
                new (to + store->made) FolderNode(m_first[store->made]);
        }
    } catch (...) {
        Store::release(store);
        throw;
    }
    letGo();
    m_store = store;
    m_first = to;
    m_holds = true;
    return m_first;
}

void FolderNodeList::reserve(qsizetype capacity)
{
    if (capacity > m_size)
        own(capacity);
}

void FolderNodeList::append(const FolderNode& node)
{
    FolderNode copy(node);   // `node` may be one of this list's
    append(std::move(copy));
}

void FolderNodeList::append(FolderNode&& node)
{
    const bool room = m_holds && m_store->holders.load(std::memory_order_acquire) == 1
                      && m_first == m_store->nodes() && m_size == m_store->made && m_size < m_store->capacity;
    FolderNode* first = room ? m_first : own(std::max<qsizetype>(4, qsizetype(m_size) * 2));
    new (first + m_size) FolderNode(std::move(node));
    ++m_size;
    ++m_store->made;
}

FolderNodeList::Block::Block(qsizetype nodes) : m_store(Store::make(nodes, true))
{
    // Made here, so that the nodes are destroyed with the store whatever happens while they are filled.
    FolderNode* room = m_store->nodes();
    for (qsizetype i = 0; i < nodes; ++i)
        new (room + i) FolderNode;
    m_store->made = nodes;
}

void FolderNodeList::Block::link(qsizetype i, qsizetype first, qsizetype count) noexcept
{
    FolderNodeList& list = node(i).children;
    list.letGo();
    list.m_store = count > 0 ? m_store : nullptr;
    list.m_first = count > 0 ? m_store->nodes() + first : nullptr;
    list.m_size = qint32(count);
    list.m_holds = false;
}

FolderNodeList FolderNodeList::Block::held(qsizetype first, qsizetype count) const noexcept
{
    return FolderNodeList(m_store, m_store->nodes() + first, count, true);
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

// The figures of the node of `slot`, but its children.
void fill(FolderNode& node, const Slots& s, int slot, int depth)
{
    node.path = s.path(slot);
    const QString& listed = s.names[std::size_t(slot)];
    node.name = listed.isNull() ? FolderNode::nameOf(node.path) : listed;
    node.depth = depth;
    node.directFiles = s.files[std::size_t(slot)];
    node.directBytes = s.bytes[std::size_t(slot)];
    node.files = s.treeFiles[std::size_t(slot)];
    node.bytes = s.treeBytes[std::size_t(slot)];
}

// A listed subfolder of a record: the slot it names, or the place of its path among the chunk's
// paths that no record has.
struct Listing {
    int self;
    int child;   // < 0: missing, its path at missing[-1 - child]
    const QString* name;   // in the record's list; a plain name (no '/') links the record as the child's parent
};
struct ChunkListings {
    LargePageMemory::Vector<Listing> listed;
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
        LargePageMemory::Vector<Listing>& out = listings[std::size_t(chunk)].listed;
        std::vector<QString>& missing = listings[std::size_t(chunk)].missing;
        // A tree's records list about one subfolder each, but not evenly: in a walk's order the
        // chunk of the upper folders may list most of them. Room for as many as there are records
        // costs only the pages used (a mapping of its own), and growing by copies is avoided.
        out.reserve(entries.size() + 16);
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

    // Every folder with a parent is made in place in one block, at its place in the flat ranges of
    // children (already in their final order), so that each folder's children lie side by side there.
    const qsizetype inBlock = s.firstChild[std::size_t(s.size())];
    FolderNodeList::Block block(inBlock);
    forChunks(inBlock, chunks, [&](int, qsizetype begin, qsizetype end) {
        for (qsizetype at = begin; at < end; ++at) {
            const int slot = s.kids[std::size_t(at)];
            fill(block.node(at), s, slot, levels.depthOf[std::size_t(slot)]);
            const int first = s.firstChild[std::size_t(slot)];
            block.link(at, first, s.firstChild[std::size_t(slot) + 1] - first);
        }
    });
    const auto topNode = [&](int slot) {
        FolderNode node;
        fill(node, s, slot, 0);
        const int first = s.firstChild[std::size_t(slot)];
        node.children = block.held(first, s.firstChild[std::size_t(slot) + 1] - first);
        return node;
    };
    if (top.size() == 1)
        return topNode(top.front());
    FolderNode joined;
    joined.children.reserve(qsizetype(top.size()));
    for (int slot : top) {
        joined.children.append(topNode(slot));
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
