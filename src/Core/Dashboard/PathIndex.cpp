/*
 * An open-addressing hash table with linear probing over numbered paths. Paths and hashes sit in
 * parallel lists, and buckets hold only numbers, so growing moves no text and changes no number.
 */
#include "Core/Dashboard/PathIndex.h"

#include <string_view>

namespace qm {

PathIndex::PathIndex(qsizetype expected)
{
    // A power of two lets the mask replace a division: 100 expected paths give 256 buckets.
    size_t capacity = 16;
    while (capacity < size_t(expected) * 2)
        capacity *= 2;
    m_buckets.assign(capacity, 0);
    m_mask = capacity - 1;
    m_paths.reserve(expected);
    m_hashes.reserve(size_t(expected));
}

size_t PathIndex::hashOf(QStringView text)
{
    return std::hash<std::u16string_view>{}(std::u16string_view(text.utf16(), size_t(text.size())));
}

int PathIndex::lookup(QStringView path, size_t hash) const
{
    // Ends because at least half the buckets stay empty.
    for (size_t at = hash & m_mask;; at = (at + 1) & m_mask) {
        const int slot = m_buckets[at];
        if (slot == 0)
            return -1;
        if (m_hashes[size_t(slot - 1)] == hash && QStringView(m_paths[slot - 1]) == path)
            return slot - 1;
    }
}

int PathIndex::find(QStringView path) const
{
    return lookup(path, hashOf(path));
}

// The path must be new, as both add() methods make sure by lookup.
int PathIndex::append(QString path, size_t hash)
{
    // Must precede the probe, since growing changes the mask. Sixteen buckets hold eight paths,
    // and the ninth doubles them.
    if ((m_paths.size() + 1) * 2 > qsizetype(m_buckets.size()))
        grow();
    const int number = int(m_paths.size());
    m_paths.append(std::move(path));
    m_hashes.push_back(hash);
    size_t at = hash & m_mask;
    while (m_buckets[at] != 0)
        at = (at + 1) & m_mask;
    m_buckets[at] = number + 1;
    return number;
}

int PathIndex::add(const QString& path, size_t hash)
{
    const int found = lookup(path, hash);
    return found >= 0 ? found : append(path, hash);
}

int PathIndex::add(QStringView path)
{
    const size_t hash = hashOf(path);
    const int found = lookup(path, hash);
    return found >= 0 ? found : append(path.toString(), hash);
}

void PathIndex::grow()
{
    m_buckets.assign(m_buckets.size() * 2, 0);
    m_mask = m_buckets.size() - 1;
    for (size_t i = 0; i < m_hashes.size(); ++i) {
        size_t at = m_hashes[i] & m_mask;
        while (m_buckets[at] != 0)
            at = (at + 1) & m_mask;
        m_buckets[at] = int(i) + 1;
    }
}

} // namespace qm
