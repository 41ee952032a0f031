#pragma once

// Folder paths numbered 0, 1, 2, ... in the order they were added, looked up by a view of the text,
// so composing a path to look it up allocates nothing. Cheaper than a string hash map for the
// hundreds of thousands of paths of a volume's folder tree.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace qm {

class PathIndex {
public:
    explicit PathIndex(qsizetype expected = 0);

    int size() const { return int(m_paths.size()); }
    const QString& path(int number) const { return m_paths[number]; }
    // The number of `path`, or -1.
    int find(QStringView path) const;
    // The number of `path`, added as the next number when it is new (copying the text only then).
    int add(QStringView path);
    // As add(), sharing the text, with its hash already known (hashOf()).
    int add(const QString& path, size_t hash);

    static size_t hashOf(QStringView text);

private:
    int lookup(QStringView path, size_t hash) const;
    int append(QString path, size_t hash);
    void grow();

    QStringList m_paths;
    std::vector<size_t> m_hashes;
    std::vector<int> m_buckets;   // number + 1, 0 for an empty bucket
    size_t m_mask = 0;
};

} // namespace qm
