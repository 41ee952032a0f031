#pragma once

// The treemap's nodes by path, each with the level "Back" returns to and the level a click on it lands
// on. One 16-byte row a node (its node, the rows of its parent and landing) and a table of 32-bit
// row numbers looked up by the path's text: a volume has hundreds of thousands of folders, and three
// string maps held over 100 bytes for each. The nodes are not owned: they live in the tree the data
// shares. Built on any thread, read-only once built; a path never registered reads as missing.

#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace qm {

struct FolderNode;

class TreemapLinks {
public:
    static constexpr int none = -1;

    void reserve(qsizetype nodes);
    qsizetype size() const { return qsizetype(m_rows.size()); }

    // The row of `path`, or none.
    int find(QStringView path) const;
    bool contains(QStringView path) const { return find(path) != none; }
    // Registers `node` under its path: a new row, or the row of that path, which it takes over.
    int add(const FolderNode& node);
    // Links between registered paths; a path not registered is ignored. none unlinks.
    void setParent(QStringView path, QStringView parent);
    void setLanding(QStringView path, QStringView target);
    void unlinkParent(QStringView path);

    const FolderNode& node(int row) const { return *m_rows[std::size_t(row)].node; }
    const QString& path(int row) const;
    int parent(int row) const { return m_rows[std::size_t(row)].parent; }
    int landing(int row) const { return m_rows[std::size_t(row)].landing; }
    void setParent(int row, int parent) { m_rows[std::size_t(row)].parent = parent; }
    void setLanding(int row, int landing) { m_rows[std::size_t(row)].landing = landing; }

    // The node of `path`, or nullptr.
    const FolderNode* nodeAt(QStringView path) const;
    // The path of the parent or landing of `path`, or nullptr when it has none.
    const QString* parentOf(QStringView path) const;
    const QString* landingOf(QStringView path) const;

private:
    struct Row {
        const FolderNode* node = nullptr;
        std::int32_t parent = none;
        std::int32_t landing = none;
    };
    int lookup(QStringView path, std::size_t hash) const;
    void place(std::uint32_t row, std::size_t hash);
    void grow();

    std::vector<Row> m_rows;
    std::vector<std::uint32_t> m_buckets;   // row + 1, 0 for an empty bucket
    std::size_t m_mask = 0;
};

} // namespace qm
