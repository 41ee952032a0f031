/*
 * Turns a map of folder records into flat arrays: a parent link per folder, child ranges, roots,
 * and an order by path length. The constructor fills them in sequence, since the child ranges need
 * the parent links. Roll-ups and capping elsewhere rely on the length order to meet a parent
 * before its children.
 */
#include "Core/History/DirectoryTable.h"

#include <algorithm>
#include <numeric>

namespace qm {

namespace {
// Length in UTF-8 bytes without encoding the text.
qsizetype utf8Length(QStringView text)
{
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80)
            bytes += 1;
        else if (c < 0x800)
            bytes += 2;
        else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            // A surrogate pair is two UTF-16 units but one four-byte character, so the second unit
            // is skipped; a lone surrogate falls to the three-byte case.
            bytes += 4;
            ++i;
        } else
            bytes += 3;
    }
    return bytes;
}
} // namespace

DirectoryTable::DirectoryTable(const DirectoryRecords& directories)
    : m_source(directories)
{
    const int n = int(m_source.size());
    m_entries.reserve(std::size_t(n));
    for (auto it = m_source.cbegin(); it != m_source.cend(); ++it)
        m_entries.push_back({&it.key(), &it.value()});

    m_parent.assign(std::size_t(n), -1);
    Column childCount(std::size_t(n) + 1, 0);
    // Ancestors are looked up by views of the path, so the search allocates nothing per folder.
    for (int i = 0; i < n; ++i) {
        QStringView rest(path(i));
        while (true) {
            const qsizetype cut = rest.lastIndexOf(QLatin1Char('/'));
            if (cut < 0)
                break;
            rest = cut == 0 ? rest.left(1) : rest.left(cut);
            const int found = indexOf(rest);
            // The path "/" cuts back to itself, so the self check keeps a folder from becoming its
            // own parent. A missing level is passed over: without "/a/b", "/a/b/c" hangs under
            // "/a".
            if (found >= 0 && found != i) {
                m_parent[std::size_t(i)] = found;
                break;
            }
            if (rest == u"/")
                break;
        }
        if (m_parent[std::size_t(i)] < 0)
            m_roots.push_back(i);
        else
            ++childCount[std::size_t(m_parent[std::size_t(i)])];
    }
    // Children in flat ranges, each in table order.
    m_firstChild.assign(std::size_t(n) + 1, 0);
    for (int i = 0; i < n; ++i)
        m_firstChild[std::size_t(i) + 1] = m_firstChild[std::size_t(i)] + childCount[std::size_t(i)];
    m_children.resize(std::size_t(m_firstChild[std::size_t(n)]));
    // The counts have served their purpose, so the array is reused as the next free position in
    // each parent's range.
    std::copy(m_firstChild.begin(), m_firstChild.end() - 1, childCount.begin());
    for (int i = 0; i < n; ++i) {
        if (const int p = m_parent[std::size_t(i)]; p >= 0)
            m_children[std::size_t(childCount[std::size_t(p)]++)] = i;
    }

    LargePageMemory::Vector<qsizetype> lengths(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        lengths[std::size_t(i)] = utf8Length(path(i));
    m_order.resize(std::size_t(n));
    std::iota(m_order.begin(), m_order.end(), 0);
    std::stable_sort(m_order.begin(), m_order.end(),
                     [&](int a, int b) { return lengths[std::size_t(a)] < lengths[std::size_t(b)]; });
}

} // namespace qm
