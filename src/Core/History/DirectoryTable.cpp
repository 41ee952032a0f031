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
    m_paths.reserve(n);
    m_aggregates.reserve(std::size_t(n));
    for (auto it = m_source.cbegin(); it != m_source.cend(); ++it) {
        m_paths.append(it.key());
        m_aggregates.push_back(&it.value());
    }

    m_parent.assign(std::size_t(n), -1);
    m_children.assign(std::size_t(n), {});
    // Ancestors are looked up by views of the path, so the search allocates nothing per folder.
    for (int i = 0; i < n; ++i) {
        QStringView rest(m_paths[i]);
        while (true) {
            const qsizetype cut = rest.lastIndexOf(QLatin1Char('/'));
            if (cut < 0)
                break;
            rest = cut == 0 ? rest.left(1) : rest.left(cut);
            const int found = indexOf(rest);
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
            m_children[std::size_t(m_parent[std::size_t(i)])].push_back(i);
    }

    std::vector<qsizetype> lengths(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        lengths[std::size_t(i)] = utf8Length(m_paths[i]);
    m_order.resize(std::size_t(n));
    std::iota(m_order.begin(), m_order.end(), 0);
    std::stable_sort(m_order.begin(), m_order.end(),
                     [&](int a, int b) { return lengths[std::size_t(a)] < lengths[std::size_t(b)]; });
}

} // namespace qm
