#pragma once

// The measured folder tree of one volume, built from the index's folder records. A node's path is the
// record's key and its name the one its parent's record lists, shared with the records rather than
// copied. Built on any thread; a plain value.
//
// A node's children are a FolderNodeList: read-only, shared by copies as a QList is. A built tree
// keeps every node below its root in one block of large pages (over 200,000 folders that is 22 MB,
// which as a list per folder cost a fault on every fresh 4 KiB page); each node in the block reads its
// children there without holding the block, and every list outside it (the root's, the children of
// any node copied out, say by the treemap) holds the whole block until the last such list is gone.

#include "Core/Index/IndexRecords.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <atomic>
#include <initializer_list>
#include <iterator>

namespace qm {

struct FolderNode;

// A folder node's children. Any thread may read a list and copy it; one changes it (reserve, append,
// sort) as it would a QList, which copies the nodes first unless it holds them alone. Fails only as
// the allocator does.
class FolderNodeList {
public:
    using value_type = FolderNode;
    using const_iterator = const FolderNode*;
    using const_reverse_iterator = std::reverse_iterator<const FolderNode*>;

    FolderNodeList() noexcept = default;
    FolderNodeList(std::initializer_list<FolderNode> nodes);
    FolderNodeList(const QList<FolderNode>& nodes);
    FolderNodeList(const FolderNodeList& other) noexcept : m_first(other.m_first), m_size(other.m_size)
    {
        holdFrom(other);
    }
    // A list read inside a block is copied (held) rather than taken: only a block's nodes may read
    // their children without holding them.
    FolderNodeList(FolderNodeList&& other) noexcept : m_first(other.m_first), m_size(other.m_size)
    {
        if (other.m_holds) {
            m_store = other.m_store;
            m_holds = true;
            other.m_store = nullptr;
            other.m_first = nullptr;
            other.m_size = 0;
            other.m_holds = false;
        } else {
            holdFrom(other);
        }
    }
    FolderNodeList& operator=(const FolderNodeList& other) noexcept
    {
        FolderNodeList copy(other);
        swap(copy);
        return *this;
    }
    FolderNodeList& operator=(FolderNodeList&& other) noexcept
    {
        FolderNodeList taken(std::move(other));
        swap(taken);
        return *this;
    }
    ~FolderNodeList() { letGo(); }
    void swap(FolderNodeList& other) noexcept
    {
        std::swap(m_store, other.m_store);
        std::swap(m_first, other.m_first);
        std::swap(m_size, other.m_size);
        std::swap(m_holds, other.m_holds);
    }

    qsizetype size() const noexcept { return m_size; }
    qsizetype count() const noexcept { return m_size; }
    bool isEmpty() const noexcept { return m_size == 0; }
    bool empty() const noexcept { return m_size == 0; }
    const FolderNode* begin() const noexcept { return m_first; }
    const FolderNode* end() const noexcept;
    const FolderNode* cbegin() const noexcept { return begin(); }
    const FolderNode* cend() const noexcept { return end(); }
    const_reverse_iterator crbegin() const noexcept { return const_reverse_iterator(end()); }
    const_reverse_iterator crend() const noexcept { return const_reverse_iterator(begin()); }
    const FolderNode& operator[](qsizetype i) const noexcept;
    const FolderNode& at(qsizetype i) const noexcept { return (*this)[i]; }
    const FolderNode& constFirst() const noexcept { return (*this)[0]; }
    const FolderNode& constLast() const noexcept { return (*this)[m_size - 1]; }
    const FolderNode& first() const noexcept { return constFirst(); }
    const FolderNode& last() const noexcept { return constLast(); }

    void reserve(qsizetype capacity);
    void append(const FolderNode& node);
    void append(FolderNode&& node);
    // Stable, by `less`.
    template <typename Less>
    void stableSort(Less less);

    class Block;

private:
    struct Store;
    FolderNodeList(Store* store, FolderNode* first, qsizetype size, bool holds) noexcept;
    void holdFrom(const FolderNodeList& other) noexcept;
    void letGo() noexcept;
    // This list alone in a store of its own with room for `capacity` nodes.
    FolderNode* own(qsizetype capacity);

    Store* m_store = nullptr;
    FolderNode* m_first = nullptr;
    qint32 m_size = 0;
    bool m_holds = false;   // false: a list inside a block, read by a node of that block
};

struct FolderNode {
    QString path = QStringLiteral("/");
    QString name = QStringLiteral("/");
    int depth = 0;
    bool isMerged = false;
    qint64 directFiles = 0;
    qint64 directBytes = 0;
    qint64 files = 0;
    qint64 bytes = 0;
    FolderNodeList children;

    const QString& id() const { return path; }
    // This node and its children, without what lies below them.
    FolderNode top() const;

    static const FolderNode& empty();
    // Children largest first (stable); several top-level folders hang under a joining node "/".
    // A large map is read on several threads; the tree is the same either way.
    static FolderNode build(const StorageSnapshot& snapshot);
    static FolderNode build(const DirectoryRecords& directories);

    // The node of `path` in this tree, or nullptr; the pointer lives as long as this tree.
    const FolderNode* descendant(const QString& path) const;

    // Text after the last "/", or the whole path when nothing follows it.
    static QString nameOf(const QString& path);
};

// Nodes side by side with a count of the lists holding them: a list of its own (made by appending),
// or a built tree's block of all its nodes but the root.
struct FolderNodeList::Store {
    std::atomic<qsizetype> holders{1};
    qsizetype made = 0;   // nodes constructed from nodes() on
    qsizetype capacity = 0;
    // A built tree's block comes from large-page memory (made and dropped with each build); a list of
    // its own, which a published treemap may keep, from the allocator.
    bool inLargePages = false;

    FolderNode* nodes() noexcept { return reinterpret_cast<FolderNode*>(this + 1); }
    static Store* make(qsizetype capacity, bool inLargePages);
    static void release(Store* store) noexcept;
};

// The block a tree's nodes are made in, in place, by FolderNode::build: room for a count of nodes, made
// default first (which cannot fail), then filled. A node of the block reads its children there without
// holding them (`link`); a node outside holds them (`held`). The builder's own hold ends with the Block.
// Nodes in the block are never moved.
class FolderNodeList::Block {
public:
    explicit Block(qsizetype nodes);
    ~Block()
    {
        if (m_store->holders.fetch_sub(1, std::memory_order_acq_rel) == 1)
            Store::release(m_store);
    }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

    qsizetype size() const noexcept { return m_store->capacity; }
    FolderNode& node(qsizetype i) noexcept { return m_store->nodes()[i]; }
    // The children of node `i` of the block: nodes [first, first + count) of it.
    void link(qsizetype i, qsizetype first, qsizetype count) noexcept;
    FolderNodeList held(qsizetype first, qsizetype count) const noexcept;

private:
    Store* m_store;
};

inline const FolderNode* FolderNodeList::end() const noexcept
{
    return m_first + m_size;
}

inline const FolderNode& FolderNodeList::operator[](qsizetype i) const noexcept
{
    return m_first[i];
}

inline void FolderNodeList::holdFrom(const FolderNodeList& other) noexcept
{
    if (other.m_size == 0) {
        m_first = nullptr;
        return;
    }
    m_store = other.m_store;
    m_holds = true;
    m_store->holders.fetch_add(1, std::memory_order_relaxed);
}

inline void FolderNodeList::letGo() noexcept
{
    if (m_holds && m_store->holders.fetch_sub(1, std::memory_order_acq_rel) == 1)
        Store::release(m_store);
}

template <typename Less>
void FolderNodeList::stableSort(Less less)
{
    if (m_size < 2)
        return;
    FolderNode* first = own(m_size);
    std::stable_sort(first, first + m_size, less);
}

} // namespace qm

Q_DECLARE_TYPEINFO(qm::FolderNode, Q_RELOCATABLE_TYPE);
