// The name table's cache file: written whole, read back through a private copy that is then mapped.
//
// The file: "QMNAMES2", eight 64-bit counts (the stamp, roots, ordered entries, their name bytes,
// entries added since, their name bytes, ordered entries removed since, ordered entries modified
// since), then the roots (32-bit entry numbers), the ordered entries (20 bytes each) and their names,
// zeros up to a multiple of four, the added entries and their names, zeros again, the removed entries'
// numbers and the modified ones' numbers and times. The ordered part is what a table maps; the rest
// goes into the heap.

#include "Core/Index/NameTable.h"

#include "Models/FileKind.h"
#include "Platform/OwnFileWriter.h"
#include "Platform/OwnedFd.h"
#include "Platform/WriteBehind.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace qm {

namespace {

constexpr char g_nameCacheMagic[8] = {'Q', 'M', 'N', 'A', 'M', 'E', 'S', '2'};
constexpr std::size_t g_nameCacheHeader = 8 + 8 * 8;

std::uint64_t nameCachePadding(std::uint64_t offset)
{
    return (4 - offset % 4) % 4;
}

// memcpy into a list that may be empty (whose data() is then null, which memcpy may not be given).
void nameCacheCopy(void* to, const char* from, std::size_t size)
{
    if (size > 0)
        std::memcpy(to, from, size);
}

} // namespace

bool NameTable::save(const QString& file, qint64 stamp)
{
    const QString folder = QFileInfo(file).absolutePath();
    std::uint64_t generation = 0;
    PrivateCopy copy;
    {
        std::shared_lock lock(m_mutex);
        const Releasing releasing{*this};
        std::vector<std::uint32_t> removed(m_baseDead.begin(), m_baseDead.end());
        std::sort(removed.begin(), removed.end());
        std::vector<std::uint32_t> touched;
        touched.reserve(m_moved.size() * 2);
        for (std::uint32_t i : m_moved)
            touched.insert(touched.end(), {i, m_movedTimes.at(i)});
        const std::uint64_t header[8] = {std::uint64_t(stamp), m_roots.size(),  m_base.count,   m_base.nameBytes,
                                         m_added.size(),       m_addedNames.size(), removed.size(), m_moved.size()};
        const std::string_view baseEntries(reinterpret_cast<const char*>(m_base.entries), m_base.count * sizeof(Entry));
        const std::string_view baseNames(m_base.names, m_base.nameBytes);
        const char zeros[4] = {};
        const std::uint64_t addedAt = g_nameCacheHeader + m_roots.size() * 4 + baseEntries.size() + baseNames.size();
        const std::uint64_t listsAt = addedAt + nameCachePadding(addedAt) + m_added.size() * sizeof(Entry) + m_addedNames.size();
        OwnFileWriter out(file);
        if (!out.open())
            return false;
        // Tens of megabytes at a million names: past the page cache, as the index file goes.
        WriteBehind sink(out.handle());
        sink.write(g_nameCacheMagic, sizeof g_nameCacheMagic);
        sink.write(reinterpret_cast<const char*>(header), sizeof header);
        sink.write(reinterpret_cast<const char*>(m_roots.data()), qint64(m_roots.size() * 4));
        sink.write(baseEntries.data(), qint64(baseEntries.size()));
        sink.write(baseNames.data(), qint64(baseNames.size()));
        sink.write(zeros, qint64(nameCachePadding(addedAt)));
        sink.write(reinterpret_cast<const char*>(m_added.data()), qint64(m_added.size() * sizeof(Entry)));
        sink.write(m_addedNames.data(), qint64(m_addedNames.size()));
        sink.write(zeros, qint64(nameCachePadding(listsAt)));
        sink.write(reinterpret_cast<const char*>(removed.data()), qint64(removed.size() * 4));
        sink.write(reinterpret_cast<const char*>(touched.data()), qint64(touched.size() * 4));
        if (!sink.finish()) {   // a refused write refuses the rest too
            out.cancel();
            return false;
        }
        if (!out.commit())
            return false;
        // The ordered store out of the heap: a copy of its bytes of our own, mapped.
        if (!m_base.mapped && m_base.count > 0) {
            copy = PrivateCopy::write(folder, {baseEntries, baseNames});
            generation = m_generation;
        }
    }
    if (copy) {
        std::unique_lock lock(m_mutex);
        if (m_generation == generation) {   // the same store, not ordered anew meanwhile
            m_base.entries = reinterpret_cast<const Entry*>(copy.data());
            m_base.names = copy.data() + m_base.count * sizeof(Entry);
            m_base.mapped = std::move(copy);
            m_base.mapped.release();
            m_base.heapEntries = std::vector<Entry>();
            m_base.heapNames = std::vector<char>();
        }
    }
    return true;
}

bool NameTable::load(const QString& file, qint64 stamp)
{
    const OwnedFd fd(::open(QFile::encodeName(file).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd)
        return false;
    struct stat st;
    if (::fstat(fd.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < qint64(g_nameCacheHeader)
        || st.st_size >= (qint64(1) << 34))
        return false;
    // A stale or foreign file is refused before anything is copied.
    char head[16];
    std::uint64_t savedStamp = 0;
    if (::pread(fd.fd, head, sizeof head, 0) != qint64(sizeof head) || std::memcmp(head, g_nameCacheMagic, 8) != 0)
        return false;
    std::memcpy(&savedStamp, head + 8, 8);
    if (qint64(savedStamp) != stamp)
        return false;
    const std::uint64_t size = std::uint64_t(st.st_size);
    PrivateCopy copy = PrivateCopy::copy(QFileInfo(file).absolutePath(), fd.fd, size);
    if (copy) {
        const char* bytes = copy.data();
        const std::size_t copied = copy.size();
        return readCache(bytes, copied, stamp, std::move(copy));
    }
    // No copy of our own could be made: the table keeps the file's bytes in the heap.
    std::vector<char> bytes(size);
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::pread(fd.fd, bytes.data() + got, bytes.size() - got, off_t(got));
        if (n <= 0)
            return false;
        got += std::size_t(n);
    }
    return readCache(bytes.data(), bytes.size(), stamp, {});
}

// Checks every count, offset, parent and the age order of the ordered part before the table takes
// any of it; the ordered part stays in `mapped` when there is one.
bool NameTable::readCache(const char* bytes, std::size_t size, qint64 stamp, PrivateCopy mapped)
{
    if (size < g_nameCacheHeader || std::memcmp(bytes, g_nameCacheMagic, 8) != 0)
        return false;
    std::uint64_t header[8];
    std::memcpy(header, bytes + 8, sizeof header);
    const auto [savedStamp, rootCount, baseCount, baseNameBytes, addedCount, addedNameBytes, deadCount, movedCount] = header;
    constexpr std::uint64_t most = std::uint64_t(1) << 34;
    if (qint64(savedStamp) != stamp || rootCount > most || baseCount > most || baseNameBytes > 0xffffffffull
        || addedCount > most || addedNameBytes > 0xffffffffull || deadCount > baseCount || movedCount > baseCount
        || baseCount + addedCount >= none || rootCount > baseCount + addedCount)
        return false;
    const std::uint64_t baseAt = g_nameCacheHeader + rootCount * 4;
    const std::uint64_t addedAt = baseAt + baseCount * sizeof(Entry) + baseNameBytes;
    const std::uint64_t addedEntriesAt = addedAt + nameCachePadding(addedAt);
    const std::uint64_t listsAt = addedEntriesAt + addedCount * sizeof(Entry) + addedNameBytes;
    const std::uint64_t deadAt = listsAt + nameCachePadding(listsAt);
    if (deadAt + deadCount * 4 + movedCount * 8 != size)
        return false;
    const std::uint64_t total = baseCount + addedCount;
    // In entry order, each name after the one before, within the names; parents within the table.
    const auto entriesHold = [total](const Entry* list, std::uint64_t count, std::uint64_t nameBytes, bool ordered) {
        std::uint64_t nameEnd = 0;
        std::uint32_t newest = 0xffffffffu;
        for (std::uint64_t i = 0; i < count; ++i) {
            const Entry& e = list[i];
            const std::uint64_t end = std::uint64_t(e.nameOffset) + e.nameLength + e.foldLength;
            if ((e.parent != none && e.parent >= total) || e.nameOffset < nameEnd || end > nameBytes || e.nameLength == 0
                || e.kind > FileKind::other || (e.flags & moved) || (ordered && ((e.flags & dead) || e.modified > newest)))
                return false;
            nameEnd = end;
            newest = e.modified;
        }
        return true;
    };
    const auto* baseEntries = reinterpret_cast<const Entry*>(bytes + baseAt);
    const auto* addedEntries = reinterpret_cast<const Entry*>(bytes + addedEntriesAt);
    if (!entriesHold(baseEntries, baseCount, baseNameBytes, true)
        || !entriesHold(addedEntries, addedCount, addedNameBytes, false))
        return false;

    NameTable fresh(m_fold);
    fresh.m_roots.resize(rootCount);
    nameCacheCopy(fresh.m_roots.data(), bytes + g_nameCacheHeader, rootCount * 4);
    const char* baseNames = bytes + baseAt + baseCount * sizeof(Entry);
    if (mapped) {
        fresh.m_base.entries = baseEntries;
        fresh.m_base.names = baseNames;
        fresh.m_base.mapped = std::move(mapped);
    } else {
        fresh.m_base.heapEntries.assign(baseEntries, baseEntries + baseCount);
        fresh.m_base.heapNames.assign(baseNames, baseNames + baseNameBytes);
        fresh.m_base.entries = fresh.m_base.heapEntries.data();
        fresh.m_base.names = fresh.m_base.heapNames.data();
    }
    fresh.m_base.count = std::uint32_t(baseCount);
    fresh.m_base.nameBytes = baseNameBytes;
    fresh.m_added.assign(addedEntries, addedEntries + addedCount);
    fresh.m_addedNames.assign(bytes + addedEntriesAt + addedCount * sizeof(Entry), addedNameBytes);
    for (const Entry& e : fresh.m_added)
        fresh.m_dead += (e.flags & dead) ? 1 : 0;
    std::vector<std::uint32_t> lists(deadCount + movedCount * 2);
    nameCacheCopy(lists.data(), bytes + deadAt, lists.size() * 4);
    for (std::uint64_t i = 0; i < deadCount; ++i) {
        if (lists[i] >= baseCount)
            return false;
        fresh.kill(lists[i]);
    }
    for (std::uint64_t i = deadCount; i < lists.size(); i += 2) {
        if (lists[i] >= baseCount)
            return false;
        fresh.touch(lists[i], lists[i + 1]);
    }
    for (std::uint32_t root : fresh.m_roots)
        if (root >= total || fresh.raw(root).parent != none)
            return false;
    bool looped = false;
    fresh.liveEntries(&looped);
    if (looped)
        return false;   // no chain of parents may loop
    takeFrom(fresh);
    std::shared_lock lock(m_mutex);
    m_base.mapped.release();   // every page was read to check it
    return true;
}

} // namespace qm
