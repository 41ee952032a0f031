#include "Core/Index/NameTable.h"

#include "Models/FileKind.h"
#include "Platform/NativePath.h"
#include "Platform/ParallelChunks.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QScopeGuard>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <queue>
#include <thread>
#include <unordered_map>

namespace qm {

namespace {

bool nameTableAscii(std::string_view s)
{
    for (unsigned char c : s)
        if (c >= 0x80)
            return false;
    return true;
}

// An ASCII letter in lower case; any other byte as it is.
char nameTableLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// The first place of `needle` (at least 2 bytes) in `hay`, or null: sixteen places at a time, those
// whose first and last bytes both match checked in full (memmem for the last few places).
const char* nameTableFind(const char* hay, std::size_t size, std::string_view needle)
{
    const std::size_t k = needle.size();
    std::size_t i = 0;
#if defined(__SSE2__)
    if (k >= 2) {
        const __m128i first = _mm_set1_epi8(needle.front());
        const __m128i last = _mm_set1_epi8(needle.back());
        for (; i + k - 1 + 16 <= size; i += 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i + k - 1));
            unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
            while (mask) {
                const unsigned bit = unsigned(__builtin_ctz(mask));
                if (std::memcmp(hay + i + bit + 1, needle.data() + 1, k - 2) == 0)
                    return hay + i + bit;
                mask &= mask - 1;
            }
        }
    }
#endif
    if (i >= size)
        return nullptr;
    return static_cast<const char*>(::memmem(hay + i, size - i, needle.data(), k));
}

std::uint32_t nameTableSeconds(std::int64_t seconds)
{
    return std::uint32_t(std::clamp<std::int64_t>(seconds, 0, 0xffffffffLL));
}

std::uint8_t nameTableKind(std::string_view name, bool isFolder)
{
    if (isFolder)
        return std::uint8_t(FileKind::folder);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 >= name.size())
        return std::uint8_t(FileKind::other);
    const std::string_view ext = name.substr(dot + 1);
    // A short ASCII extension, lower-cased and packed in a word, is looked up in what this thread
    // met before: no string is made a file (a walk names a million of them).
    if (ext.size() <= 8 && nameTableAscii(ext)) {
        std::uint64_t key = 0;
        for (std::size_t i = 0; i < ext.size(); ++i) {
            key |= std::uint64_t(std::uint8_t(nameTableLower(ext[i]))) << (8 * i);
        }
        thread_local std::unordered_map<std::uint64_t, std::uint8_t> met;
        if (const auto found = met.find(key); found != met.end())
            return found->second;
        if (met.size() >= 4096)
            met.clear();   // many odd extensions: begin again rather than grow
        const std::uint8_t kind =
            std::uint8_t(FileKind::fromExtension(QString::fromLatin1(ext.data(), qsizetype(ext.size()))));
        met.emplace(key, kind);
        return kind;
    }
    const QString text = QString::fromUtf8(ext.data(), qsizetype(ext.size()));
    return std::uint8_t(FileKind::fromExtension(text));
}

// One directory's entries: name, whether a folder (on the parent's file system), modification time.
struct NameTableListing {
    struct Item {
        std::string name;
        bool isFolder;
        bool descend;
        std::uint32_t modified;
    };
    std::vector<Item> items;
};

// Lists `path` without following a link at its last step; false when it cannot be opened.
bool nameTableList(const std::string& path, dev_t device, NameTableListing& out)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    while (const dirent* e = ::readdir(dir)) {
        const char* n = e->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
            continue;
        struct stat st;
        if (::fstatat(fd, n, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        const bool isFolder = S_ISDIR(st.st_mode);
        out.items.push_back({n, isFolder, isFolder && st.st_dev == device, nameTableSeconds(st.st_mtim.tv_sec)});
    }
    ::closedir(dir);
    return true;
}

} // namespace

struct NameTable::Walk {
    NameTable& table;
    const CancelToken& token;
    qint64 limit = -1;                                     // names; -1: no limit
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
    bool stopped = false;                                  // the limit or the deadline was reached
    // Walks the folder of entry `top` at `path` whole; false when cancelled.
    bool run(std::uint32_t top, const std::string& path, dev_t device)
    {
        std::vector<std::pair<std::uint32_t, std::string>> stack{{top, path}};
        qint64 listed = 0;
        while (!stack.empty()) {
            auto [index, folder] = std::move(stack.back());
            stack.pop_back();
            NameTableListing listing;
            if (!nameTableList(folder, device, listing))
                continue;
            const bool hiddenHere = table.raw(index).flags & hidden;
            for (NameTableListing::Item& item : listing.items) {
                if ((++listed & 0x3fff) == 0 && isCancelled(token))
                    return false;
                if ((limit >= 0 && listed > limit)
                    || ((listed & 0xff) == 0 && std::chrono::steady_clock::now() >= deadline)) {
                    stopped = true;
                    return true;
                }
                std::uint8_t flags = item.isFolder ? folder_flag() : 0;
                if (hiddenHere || item.name[0] == '.')
                    flags |= hidden;
                const std::uint32_t child = table.append(index, item.name, nameTableKind(item.name, item.isFolder), flags,
                                                         item.modified);
                if (item.descend)
                    stack.emplace_back(child, folder == "/" ? "/" + item.name : folder + "/" + item.name);
            }
        }
        return true;
    }
    static std::uint8_t folder_flag() { return NameTable::folder; }
};

NameTable::NameTable(Fold fold) : m_fold(std::move(fold)) {}

std::uint32_t NameTable::append(std::uint32_t parent, std::string_view name, std::uint8_t kind, std::uint8_t flags,
                                std::uint32_t modified)
{
    Entry e{};
    e.parent = parent;
    e.nameOffset = std::uint32_t(m_addedNames.size());
    e.nameLength = std::uint16_t(std::min<std::size_t>(name.size(), 0xffff));
    const std::string_view kept = name.substr(0, e.nameLength);
    if (nameTableAscii(name)) {
        // Folded in place after the name, and only when a letter changes: no string made a name.
        const bool upper = std::any_of(kept.begin(), kept.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
        if (upper || kept.size() < name.size()) {
            e.foldLength = e.nameLength;
            m_addedNames.resize(m_addedNames.size() + 2 * kept.size());
            char* out = m_addedNames.data() + e.nameOffset;
            std::memcpy(out, kept.data(), kept.size());
            std::transform(kept.begin(), kept.end(), out + kept.size(), nameTableLower);
        } else {
            m_addedNames.append(kept);
        }
    } else {
        const QString text = QString::fromUtf8(name.data(), qsizetype(name.size()));
        const std::string folded = (m_fold ? m_fold(text) : text.toCaseFolded()).toStdString();
        m_addedNames.append(kept);
        if (folded != kept) {
            e.foldLength = std::uint16_t(std::min<std::size_t>(folded.size(), 0xffff));
            m_addedNames.append(folded, 0, e.foldLength);
        }
    }
    e.modified = modified;
    e.kind = kind;
    e.flags = flags;
    m_added.push_back(e);
    return size() - 1;
}

NameTable::Entry NameTable::entry(std::uint32_t index) const
{
    Entry e = raw(index);
    if (index < m_base.count) {
        if (!m_baseDead.empty() && m_baseDead.contains(index))
            e.flags |= dead;
        if (!m_movedTimes.empty())
            if (const auto found = m_movedTimes.find(index); found != m_movedTimes.end()) {
                e.modified = found->second;
                e.flags |= moved;
            }
    }
    return e;
}

bool NameTable::isDead(std::uint32_t index) const
{
    return index < m_base.count ? !m_baseDead.empty() && m_baseDead.contains(index)
                                : bool(m_added[index - m_base.count].flags & dead);
}

std::string_view NameTable::nameOf(std::uint32_t index) const
{
    const Entry& e = raw(index);
    return {(index < m_base.count ? m_base.names : m_addedNames.data()) + e.nameOffset, e.nameLength};
}

std::string_view NameTable::foldedOf(std::uint32_t index) const
{
    const Entry& e = raw(index);
    const char* names = index < m_base.count ? m_base.names : m_addedNames.data();
    return e.foldLength ? std::string_view(names + e.nameOffset + e.nameLength, e.foldLength)
                        : std::string_view(names + e.nameOffset, e.nameLength);
}

void NameTable::kill(std::uint32_t index)
{
    if (isDead(index))
        return;
    if (index < m_base.count)
        m_baseDead.insert(index);
    else
        m_added[index - m_base.count].flags |= dead;
    ++m_dead;
}

// A stored entry's new time is kept apart and the entry looked at apart (out of its place in the
// age order); an added one is looked at whole anyway.
void NameTable::touch(std::uint32_t index, std::uint32_t modified)
{
    if (index >= m_base.count) {
        m_added[index - m_base.count].modified = modified;
        return;
    }
    if (entry(index).modified == modified)
        return;
    if (m_movedTimes.insert_or_assign(index, modified).second)
        m_moved.push_back(index);
}

// Where a folder's own entry is: its part (0: the roots) and place there, and whether it is hidden.
struct FedFolder {
    std::uint32_t index = 0;
    std::uint16_t part = 0;
    bool hidden = false;
};

namespace {
// Entries a walking thread's part holds before its vectors grow: a home of two million names
// shared by as many parts as the walk has threads (one per usable core, at most eight), so
// that the room set aside stays under 100 MB of address space whatever the cores.
std::size_t partEntriesReserved()
{
    return (std::size_t(1) << 21) / std::size_t(std::clamp(usableCores(), 1, 8));
}
} // namespace

struct NameTable::Feed::Folders {
    QHash<QString, FedFolder> waiting;   // folders listed by their parent and not read yet
};

// One walking thread's entries. Its lock is only ever waited for by `adopt` taking the part while
// an append to it is under way; the thread itself never meets another.
struct NameTable::Feed::Part {
    explicit Part(Fold fold) : table(std::move(fold)) {}
    std::thread::id owner;
    std::mutex mutex;
    NameTable table;
    std::vector<std::uint16_t> parentPart;   // per entry: the part its parent's entry is in
};

NameTable::Feed::Feed(const QStringList& roots, Fold fold)
    : m_fold(fold), m_table(std::make_unique<NameTable>(std::move(fold))), m_folders(std::make_unique<Folders>())
{
    for (const QString& root : roots) {
        const QByteArray path = NativePath::encode(root);
        struct stat st;
        if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || m_folders->waiting.contains(root))
            continue;
        const std::uint32_t top = m_table->append(none, std::string_view(path.constData(), std::size_t(path.size())),
                                                  std::uint8_t(FileKind::folder), folder, nameTableSeconds(st.st_mtim.tv_sec));
        m_table->m_roots.push_back(top);
        m_folders->waiting.insert(root, FedFolder{top, 0, false});
    }
}

NameTable::Feed::~Feed() = default;

std::uint16_t NameTable::Feed::partOfThisThread()
{
    const std::thread::id self = std::this_thread::get_id();
    for (std::size_t i = 0; i < m_parts.size(); ++i)
        if (m_parts[i]->owner == self)
            return std::uint16_t(i + 1);
    if (m_parts.size() >= 0xffff)
        return 0;   // no number left for another part
    m_parts.push_back(std::make_unique<Part>(m_fold));
    Part& part = *m_parts.back();
    part.owner = self;
    // Room for a large home's share up front: only the pages written are ever backed, and growing
    // by doubling copied every entry and name again into fresh pages, each faulted in anew, on
    // the walking thread.
    const std::size_t room = partEntriesReserved();
    part.table.m_added.reserve(room);
    part.table.m_addedNames.reserve(room * 24);
    part.parentPart.reserve(room);
    return std::uint16_t(m_parts.size());
}

void NameTable::Feed::folderRead(const QString& path, const std::vector<ListedName>& names)
{
    FedFolder here;
    Part* part = nullptr;
    std::uint16_t partNumber = 0;
    {
        std::lock_guard lock(m_mutex);
        if (!m_table)
            return;
        const auto found = m_folders->waiting.constFind(path);
        if (found == m_folders->waiting.constEnd())
            return;
        here = *found;
        m_folders->waiting.erase(found);   // each folder is read once
        partNumber = partOfThisThread();
        if (partNumber == 0)
            return;
        part = m_parts[partNumber - 1].get();
    }
    std::vector<std::pair<QString, FedFolder>> subfolders;
    {
        std::lock_guard lock(part->mutex);
        NameTable& table = part->table;
        const QString prefix = path.endsWith(u'/') ? path : path + u'/';
        for (const ListedName& n : names) {
            if (n.name.empty())
                continue;
            std::uint8_t flags = n.isFolder ? folder : 0;
            if (here.hidden || n.name.front() == '.')
                flags |= hidden;
            const std::uint32_t child = table.append(here.index, n.name, nameTableKind(n.name, n.isFolder), flags,
                                                     nameTableSeconds(n.modified));
            part->parentPart.push_back(here.part);
            if (n.isFolder)
                subfolders.emplace_back(prefix + NativePath::decode(QByteArrayView(n.name.data(), qsizetype(n.name.size()))),
                                        FedFolder{child, partNumber, bool(flags & hidden)});
        }
    }
    if (subfolders.empty())
        return;
    std::lock_guard lock(m_mutex);
    if (!m_table)
        return;
    for (auto& [subfolder, at] : subfolders)
        m_folders->waiting.insert(std::move(subfolder), at);
}

// The parts are ordered into one store as `reorder` orders a table of one part (every fed entry
// lives): newest first, ties in the parts' order (the roots, then each part as it was made), an
// entry's parent looked up in the part it is in.
void NameTable::adopt(Feed& feed)
{
    std::unique_ptr<NameTable> roots;
    std::vector<std::unique_ptr<Feed::Part>> parts;
    {
        std::lock_guard lock(feed.m_mutex);
        roots = std::move(feed.m_table);
        parts = std::move(feed.m_parts);
        feed.m_folders->waiting.clear();
    }
    if (!roots)
        return;
    std::vector<const NameTable*> tables{roots.get()};
    std::vector<const std::uint16_t*> parentParts{nullptr};
    for (const auto& part : parts) {
        std::lock_guard wait(part->mutex);   // an append under way ends first
        tables.push_back(&part->table);
        parentParts.push_back(part->parentPart.data());
    }
    std::vector<std::uint32_t> offsets;
    std::uint64_t total = 0;
    std::size_t nameBytes = 0;
    for (const NameTable* table : tables) {
        offsets.push_back(std::uint32_t(total));
        total += table->m_added.size();
        nameBytes += table->m_addedNames.size();
    }
    if (total >= none)
        return;   // not a table this format can number
    // Newest first, ties by place: one sort of 64-bit keys, the time's complement above the place.
    std::vector<std::uint64_t> order;
    order.reserve(total);
    for (std::size_t t = 0; t < tables.size(); ++t)
        for (std::uint32_t i = 0; i < tables[t]->m_added.size(); ++i)
            order.push_back(std::uint64_t(~tables[t]->m_added[i].modified) << 32 | (offsets[t] + i));
    std::sort(order.begin(), order.end());
    std::vector<std::uint32_t> renumbered(total);
    for (std::uint32_t i = 0; i < order.size(); ++i)
        renumbered[std::uint32_t(order[i])] = i;
    Store fresh;
    fresh.heapEntries.reserve(total);
    fresh.heapNames.reserve(nameBytes);
    // The entries are met in time order, each in a random place of its part: every one costs a few
    // misses (the entry, its name, its parent's new number), so they are asked for a few entries
    // ahead, the entry and its parent's part first and what they lead to once they are there.
    const auto place = [&](std::uint64_t key) {
        const std::uint32_t at = std::uint32_t(key);
        const std::size_t t = std::size_t(std::upper_bound(offsets.begin(), offsets.end(), at) - offsets.begin()) - 1;
        return std::pair<std::size_t, std::uint32_t>(t, at - offsets[t]);
    };
    const auto parentAt = [&](std::size_t t, std::uint32_t local, std::uint32_t parent) {
        return offsets[parentParts[t] ? parentParts[t][local] : t] + parent;
    };
    constexpr std::size_t farAhead = 16;
    constexpr std::size_t nearAhead = 8;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i + farAhead < order.size()) {
            const auto [t, local] = place(order[i + farAhead]);
            __builtin_prefetch(&tables[t]->m_added[local]);
            if (parentParts[t])
                __builtin_prefetch(&parentParts[t][local]);
        }
        if (i + nearAhead < order.size()) {
            const auto [t, local] = place(order[i + nearAhead]);
            const Entry& ahead = tables[t]->m_added[local];
            __builtin_prefetch(tables[t]->m_addedNames.data() + ahead.nameOffset);
            if (ahead.parent != none)
                __builtin_prefetch(&renumbered[parentAt(t, local, ahead.parent)]);
        }
        const auto [t, local] = place(order[i]);
        Entry e = tables[t]->m_added[local];
        const char* names = tables[t]->m_addedNames.data() + e.nameOffset;
        e.nameOffset = std::uint32_t(fresh.heapNames.size());
        fresh.heapNames.insert(fresh.heapNames.end(), names, names + e.nameLength + e.foldLength);
        if (e.parent != none)
            e.parent = renumbered[parentAt(t, local, e.parent)];
        e.flags &= std::uint8_t(~(moved | dead));
        fresh.heapEntries.push_back(e);
    }
    parts.clear();
    NameTable ordered;
    ordered.m_roots = std::move(roots->m_roots);
    roots.reset();
    for (std::uint32_t& root : ordered.m_roots)
        root = renumbered[root];
    fresh.entries = fresh.heapEntries.data();
    fresh.count = std::uint32_t(fresh.heapEntries.size());
    fresh.names = fresh.heapNames.data();
    fresh.nameBytes = fresh.heapNames.size();
    ordered.m_base = std::move(fresh);
    takeFrom(ordered);
}

// Which entries live: not removed, nor below a removed folder. Parents may follow their children
// (the table is ordered by age); a chain of parents that loops, or leads outside the table, makes
// every entry on it dead. Linear: each entry's answer is worked out once.
std::vector<bool> NameTable::liveEntries(bool* looped) const
{
    enum : std::uint8_t { unknown, visiting, live, gone };
    const std::uint32_t total = size();
    std::vector<std::uint8_t> state(total, unknown);
    std::vector<std::uint32_t> chain;
    for (std::uint32_t i = 0; i < total; ++i) {
        chain.clear();
        std::uint32_t at = i;
        std::uint8_t answer = live;
        while (at != none) {
            if (at >= total || state[at] == visiting) {
                if (looped)
                    *looped = true;
                answer = gone;
                break;
            }
            if (state[at] != unknown) {
                answer = state[at];
                break;
            }
            state[at] = visiting;
            chain.push_back(at);
            if (isDead(at)) {
                answer = gone;
                break;
            }
            at = raw(at).parent;
        }
        for (std::uint32_t c : chain)
            state[c] = answer;
    }
    std::vector<bool> out(total);
    for (std::size_t i = 0; i < state.size(); ++i)
        out[i] = state[i] == live;
    return out;
}

// Drops the dead entries and orders the rest newest first (ties: the earlier entry first, as a query
// ranks them) into a new store in the heap, names in the same order, so that a search of the store
// meets the newest first.
void NameTable::reorder()
{
    const std::vector<bool> live = liveEntries();
    const std::uint32_t total = size();
    std::vector<std::uint32_t> modified(total);
    // Newest first, ties by place: one sort of 64-bit keys, the time's complement above the place.
    std::vector<std::uint64_t> keys;
    keys.reserve(total);
    std::size_t nameBytes = 0;
    for (std::uint32_t i = 0; i < total; ++i) {
        modified[i] = entry(i).modified;
        if (live[i]) {
            keys.push_back(std::uint64_t(~modified[i]) << 32 | i);
            nameBytes += std::size_t(raw(i).nameLength) + raw(i).foldLength;
        }
    }
    std::sort(keys.begin(), keys.end());
    std::vector<std::uint32_t> order(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        order[i] = std::uint32_t(keys[i]);
    keys = std::vector<std::uint64_t>();
    std::vector<std::uint32_t> renumbered(total, none);
    for (std::uint32_t i = 0; i < order.size(); ++i)
        renumbered[order[i]] = i;
    Store fresh;
    fresh.heapEntries.reserve(order.size());
    fresh.heapNames.reserve(nameBytes);
    for (std::uint32_t old : order) {
        Entry e = raw(old);
        const char* names = (old < m_base.count ? m_base.names : m_addedNames.data()) + e.nameOffset;
        e.nameOffset = std::uint32_t(fresh.heapNames.size());
        fresh.heapNames.insert(fresh.heapNames.end(), names, names + e.nameLength + e.foldLength);
        e.parent = e.parent == none ? none : renumbered[e.parent];
        e.modified = modified[old];
        e.flags &= std::uint8_t(~(moved | dead));
        fresh.heapEntries.push_back(e);
    }
    for (std::uint32_t& root : m_roots)
        root = renumbered[root];
    m_roots.erase(std::remove(m_roots.begin(), m_roots.end(), none), m_roots.end());
    fresh.entries = fresh.heapEntries.data();
    fresh.count = std::uint32_t(fresh.heapEntries.size());
    fresh.names = fresh.heapNames.data();
    fresh.nameBytes = fresh.heapNames.size();
    m_base = std::move(fresh);
    ++m_generation;
    // Given back whole (assigning `{}`, or a short string, keeps the room they grew into).
    m_added = std::vector<Entry>();
    std::string().swap(m_addedNames);
    m_baseDead = std::unordered_set<std::uint32_t>();
    m_movedTimes = std::unordered_map<std::uint32_t, std::uint32_t>();
    m_moved = std::vector<std::uint32_t>();
    m_dead = 0;
}

// Takes a table made apart (a walk's ordered before, so that the lock is held only to take it).
void NameTable::takeFrom(NameTable& fresh)
{
    std::unique_lock lock(m_mutex);
    m_base = std::move(fresh.m_base);
    ++m_generation;
    m_added = std::move(fresh.m_added);
    m_addedNames.swap(fresh.m_addedNames);   // a move from a short string would keep our room
    m_baseDead = std::move(fresh.m_baseDead);
    m_movedTimes = std::move(fresh.m_movedTimes);
    m_moved = std::move(fresh.m_moved);
    m_roots = std::move(fresh.m_roots);
    m_dead = fresh.m_dead;
}

bool NameTable::build(const QStringList& roots, const CancelToken& token)
{
    NameTable fresh(m_fold);
    for (const QString& root : roots) {
        const std::string path = root.toStdString();
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            continue;
        const std::uint32_t top = fresh.append(none, path, std::uint8_t(FileKind::folder), folder,
                                               std::uint32_t(std::max<qint64>(st.st_mtim.tv_sec, 0)));
        fresh.m_roots.push_back(top);
        Walk walk{fresh, token};
        if (!walk.run(top, path, st.st_dev))
            return false;
    }
    fresh.reorder();
    takeFrom(fresh);
    return true;
}

bool NameTable::buildBounded(const QString& folder, qint64 entries, std::chrono::steady_clock::time_point deadline,
                             const CancelToken& token)
{
    NameTable fresh(m_fold);
    const std::string path = folder.toStdString();
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return true;
    const std::uint32_t top = fresh.append(none, path, std::uint8_t(FileKind::folder), NameTable::folder,
                                           std::uint32_t(std::max<qint64>(st.st_mtim.tv_sec, 0)));
    fresh.m_roots.push_back(top);
    Walk walk{fresh, token, entries, deadline};
    if (!walk.run(top, path, st.st_dev))
        return false;
    fresh.reorder();
    takeFrom(fresh);
    return true;
}

bool NameTable::alive(std::uint32_t index) const
{
    for (std::uint32_t at = index; at != none; at = raw(at).parent)
        if (isDead(at))
            return false;
    return true;
}

QString NameTable::pathOf(std::uint32_t index) const
{
    std::vector<std::uint32_t> chain;
    for (std::uint32_t at = index; at != none; at = raw(at).parent)
        chain.push_back(at);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!path.empty() && path.back() != '/')
            path += '/';
        path.append(nameOf(*it));
    }
    return QString::fromStdString(path);
}

std::uint32_t NameTable::find(const QString& path) const
{
    for (std::uint32_t root : m_roots) {
        const QString rootPath = QString::fromUtf8(nameOf(root));
        if (path == rootPath)
            return root;
        const QString prefix = rootPath.endsWith(u'/') ? rootPath : rootPath + u'/';
        if (!path.startsWith(prefix))
            continue;
        std::uint32_t at = root;
        for (const QString& part : path.mid(prefix.size()).split(u'/', Qt::SkipEmptyParts)) {
            const std::string name = part.toStdString();
            std::uint32_t next = none;
            for (std::uint32_t i = 0; i < size() && next == none; ++i) {
                const Entry& e = raw(i);
                if (e.parent == at && (e.flags & folder) && e.nameLength == name.size() && nameOf(i) == name && !isDead(i))
                    next = i;
            }
            if (next == none)
                return none;
            at = next;
        }
        return at;
    }
    return none;
}

void NameTable::refreshFolder(const QString& changed)
{
    std::unique_lock lock(m_mutex);
    const Releasing releasing{*this};
    // A folder the table does not know yet: read its nearest known ancestor, which walks it whole.
    QString target = changed;
    std::uint32_t index = find(target);
    while (index == none) {
        const qsizetype slash = target.lastIndexOf(u'/');
        if (slash <= 0)
            return;
        target = target.left(slash);
        index = find(target);
    }
    const std::string path = target.toStdString();
    struct stat st;
    NameTableListing listing;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || !nameTableList(path, st.st_dev, listing)) {
        if (raw(index).parent != none)   // a root stays, empty or not
            kill(index);
        return;
    }
    std::unordered_map<std::string, std::uint32_t> known;
    for (std::uint32_t i = 0; i < size(); ++i)
        if (raw(i).parent == index && !isDead(i))
            known.emplace(nameOf(i), i);
    const bool hiddenHere = raw(index).flags & hidden;
    CancelToken never;
    for (NameTableListing::Item& item : listing.items) {
        const auto found = known.find(item.name);
        if (found != known.end() && bool(raw(found->second).flags & folder) == item.isFolder) {
            touch(found->second, item.modified);
            known.erase(found);
            continue;
        }
        std::uint8_t flags = item.isFolder ? folder : 0;
        if (hiddenHere || item.name[0] == '.')
            flags |= hidden;
        const std::uint32_t child = append(index, item.name, nameTableKind(item.name, item.isFolder), flags, item.modified);
        if (item.descend) {
            Walk walk{*this, never};
            walk.run(child, path == "/" ? "/" + item.name : path + "/" + item.name, st.st_dev);
        }
    }
    for (const auto& [name, gone] : known)
        kill(gone);
    // Many dead entries, or many out of the age order (searched apart on every query): order anew.
    if ((m_dead >= 4096 && m_dead * 4 >= qint64(size())) || m_added.size() + m_moved.size() > 16384)
        reorder();
}

QList<NameTable::Hit> NameTable::query(const QString& term, const CancelToken& token) const
{
    QList<Hit> out;
    if (term.size() < 2)
        return out;
    const bool plain = nameTableAscii(term.toStdString());
    const std::string folded = plain ? term.toLower().toStdString() : (m_fold ? m_fold(term) : term.toCaseFolded()).toStdString();
    if (folded.empty())
        return out;
    const bool withHidden = term.startsWith(u'.');

    struct Found {
        std::uint32_t modified;
        std::uint32_t index;
        bool operator>(const Found& o) const { return modified != o.modified ? modified > o.modified : index < o.index; }
    };
    std::shared_lock lock(m_mutex);
    const auto pagesRead = qScopeGuard([this] {
        if (!m_base.mapped)
            return;
        if (!m_searched)
            m_base.mapped.release();
        else if (!m_pagesHeld.exchange(true))
            m_searched();
    });
    // The newest `inspected` matches: a min-heap on the modification time.
    std::priority_queue<Found, std::vector<Found>, std::greater<Found>> newest;
    const auto consider = [&](std::uint32_t i) {
        const Entry e = entry(i);
        if ((e.flags & dead) || (!withHidden && (e.flags & hidden)) || e.parent == none || !alive(i))
            return;
        const Found found{e.modified, i};
        if (newest.size() < std::size_t(inspected))
            newest.push(found);
        else if (found > newest.top()) {
            newest.pop();
            newest.push(found);
        }
    };
    // Searches the names of `count` entries numbered from `first` (lying in entry order, each followed
    // by its folded form when it has one) and gives `found` each entry whose folded form holds the
    // term, or whose name does when it is its own folded form, until `found` says no more. False when
    // cancelled.
    const auto search = [&](const Entry* entries, std::uint32_t count, std::uint32_t first, const char* names,
                            std::size_t nameBytes, const auto& found) {
        std::size_t from = 0;
        std::size_t entry = 0;
        qint64 steps = 0;
        while (from < nameBytes) {
            if ((++steps & 0x3ff) == 0 && isCancelled(token))
                return false;
            const char* hit = nameTableFind(names + from, nameBytes - from, folded);
            if (!hit)
                break;
            const std::size_t at = std::size_t(hit - names);
            // The entry whose bytes hold `at`: the last one starting at or before it, looked for in
            // growing steps ahead of the last one found, so that a search reads the entries near its
            // matches only (a common fragment's matches lie close together).
            std::size_t low = entry;
            if (entries[low].nameOffset > at) {
                from = entries[low].nameOffset;   // bytes before the first name
                continue;
            }
            std::size_t high = low + 1;
            for (std::size_t step = 1; high < count && entries[high].nameOffset <= at; step *= 2) {
                low = high;
                high = low + step;
            }
            const Entry* next = std::upper_bound(entries + low, entries + std::min<std::size_t>(high, count), at,
                                                 [](std::size_t offset, const Entry& e) { return offset < e.nameOffset; });
            entry = std::size_t(next - entries) - 1;
            const Entry& e = entries[entry];
            const std::size_t begin = e.nameOffset + (e.foldLength ? e.nameLength : 0);
            const std::size_t end = begin + (e.foldLength ? e.foldLength : e.nameLength);
            if (at < begin) {
                from = begin;   // a match in a name whose folded form follows: look there
                continue;
            }
            if (at + folded.size() <= end && !found(first + std::uint32_t(entry)))
                break;
            from = end;
        }
        return true;
    };
    // Newest first: the names added since the table was ordered and those modified since, then the
    // ordered names until none left can be newer than the oldest of the `inspected` held, which for a
    // common fragment comes after a few thousand names.
    if (!search(m_added.data(), std::uint32_t(m_added.size()), m_base.count, m_addedNames.data(), m_addedNames.size(),
                [&](std::uint32_t i) { return consider(i), true; }))
        return out;
    for (std::uint32_t i : m_moved)
        if (foldedOf(i).find(folded) != std::string_view::npos)
            consider(i);
    const bool searched = search(m_base.entries, m_base.count, 0, m_base.names, m_base.nameBytes, [&](std::uint32_t i) {
        if (!m_movedTimes.empty() && m_movedTimes.contains(i))
            return true;
        if (newest.size() == std::size_t(inspected) && !(Found{m_base.entries[i].modified, i} > newest.top()))
            return false;
        consider(i);
        return true;
    });
    if (!searched)
        return out;
    struct Ranked {
        int rank;
        Found found;
    };
    std::vector<Ranked> ranked;
    while (!newest.empty()) {
        const Found f = newest.top();
        newest.pop();
        const std::string_view name = foldedOf(f.index);
        const int rank = name == folded ? 0 : name.substr(0, folded.size()) == folded ? 1 : 2;
        ranked.push_back({rank, f});
    }
    std::sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        return a.rank != b.rank ? a.rank < b.rank : a.found > b.found;
    });
    for (const Ranked& r : ranked) {
        if (out.size() >= kept || isCancelled(token))
            break;
        const QString path = pathOf(r.found.index);
        struct stat st;
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            continue;   // gone since the table last heard of it
        out.append({path, QString::fromUtf8(nameOf(r.found.index)), FileKind(FileKind::Value(raw(r.found.index).kind)).rawValue()});
    }
    return out;
}

QStringList NameTable::roots() const
{
    std::shared_lock lock(m_mutex);
    QStringList out;
    for (std::uint32_t root : m_roots)
        out.append(pathOf(root));
    return out;
}

void NameTable::setSearched(std::function<void()> searched)
{
    m_searched = std::move(searched);
}

void NameTable::releaseStore() const
{
    std::shared_lock lock(m_mutex);
    m_pagesHeld = false;
    m_base.mapped.release();
}

qint64 NameTable::count() const
{
    std::shared_lock lock(m_mutex);
    return qint64(size()) - m_dead;
}

qint64 NameTable::memoryBytes() const
{
    std::shared_lock lock(m_mutex);
    // The sets' nodes at about 32 and 40 bytes each, and their bucket arrays.
    return qint64(m_base.heapEntries.capacity() * sizeof(Entry) + m_base.heapNames.capacity()
                  + m_added.capacity() * sizeof(Entry) + m_addedNames.capacity() + m_roots.capacity() * 4
                  + m_moved.capacity() * 4 + (m_baseDead.size() * 32 + m_baseDead.bucket_count() * 8)
                  + (m_movedTimes.size() * 40 + m_movedTimes.bucket_count() * 8));
}

bool NameTable::isMapped() const
{
    std::shared_lock lock(m_mutex);
    return bool(m_base.mapped);
}

} // namespace qm
