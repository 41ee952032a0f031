#include "Core/Index/NameTable.h"

#include "Models/FileKind.h"
#include "Platform/NativePath.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QSaveFile>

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
#include <unordered_map>

namespace qm {

namespace {

constexpr char g_nameTableMagic[8] = {'Q', 'M', 'N', 'A', 'M', 'E', 'S', '1'};

bool nameTableAscii(std::string_view s)
{
    for (unsigned char c : s)
        if (c >= 0x80)
            return false;
    return true;
}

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
    const QString ext = QString::fromUtf8(name.data() + dot + 1, qsizetype(name.size() - dot - 1));
    return std::uint8_t(FileKind::fromExtension(ext));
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
            const bool hiddenHere = table.m_entries[index].flags & hidden;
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
    std::string folded;
    if (nameTableAscii(name)) {
        folded = std::string(name);
        for (char& c : folded)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
    } else {
        const QString text = QString::fromUtf8(name.data(), qsizetype(name.size()));
        folded = (m_fold ? m_fold(text) : text.toCaseFolded()).toStdString();
    }
    Entry e{};
    e.parent = parent;
    e.nameOffset = std::uint32_t(m_names.size());
    e.nameLength = std::uint16_t(std::min<std::size_t>(name.size(), 0xffff));
    m_names.append(name, 0, e.nameLength);
    if (folded != name.substr(0, e.nameLength)) {
        e.foldLength = std::uint16_t(std::min<std::size_t>(folded.size(), 0xffff));
        m_names.append(folded, 0, e.foldLength);
    }
    e.modified = modified;
    e.kind = kind;
    e.flags = flags;
    m_entries.push_back(e);
    return std::uint32_t(m_entries.size() - 1);
}

struct NameTable::Feed::Folders {
    QHash<QString, std::uint32_t> waiting;   // folders listed by their parent and not read yet
};

NameTable::Feed::Feed(const QStringList& roots, Fold fold)
    : m_table(std::make_unique<NameTable>(std::move(fold))), m_folders(std::make_unique<Folders>())
{
    for (const QString& root : roots) {
        const QByteArray path = NativePath::encode(root);
        struct stat st;
        if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || m_folders->waiting.contains(root))
            continue;
        const std::uint32_t top = m_table->append(none, std::string_view(path.constData(), std::size_t(path.size())),
                                                  std::uint8_t(FileKind::folder), folder, nameTableSeconds(st.st_mtim.tv_sec));
        m_table->m_roots.push_back(top);
        m_folders->waiting.insert(root, top);
    }
}

NameTable::Feed::~Feed() = default;

void NameTable::Feed::folderRead(const QString& path, const std::vector<ListedName>& names)
{
    std::lock_guard lock(m_mutex);
    if (!m_table)
        return;
    const auto found = m_folders->waiting.constFind(path);
    if (found == m_folders->waiting.constEnd())
        return;
    const std::uint32_t index = *found;
    m_folders->waiting.erase(found);   // each folder is read once
    NameTable& table = *m_table;
    const bool hiddenHere = table.m_entries[index].flags & hidden;
    const QString prefix = path.endsWith(u'/') ? path : path + u'/';
    for (const ListedName& n : names) {
        if (n.name.empty())
            continue;
        std::uint8_t flags = n.isFolder ? folder : 0;
        if (hiddenHere || n.name.front() == '.')
            flags |= hidden;
        const std::uint32_t child = table.append(index, n.name, nameTableKind(n.name, n.isFolder), flags,
                                                 nameTableSeconds(n.modified));
        if (n.isFolder)
            m_folders->waiting.insert(prefix + NativePath::decode(QByteArrayView(n.name.data(), qsizetype(n.name.size()))),
                                      child);
    }
}

void NameTable::adopt(Feed& feed)
{
    std::unique_ptr<NameTable> fresh;
    {
        std::lock_guard lock(feed.m_mutex);
        fresh = std::move(feed.m_table);
        feed.m_folders->waiting.clear();
    }
    if (fresh)
        takeFrom(*fresh);
}

// Which entries live: not removed, nor below a removed folder. Parents may follow their children
// (the table is ordered by age); a chain of parents that loops, or leads outside the table, makes
// every entry on it dead. Linear: each entry's answer is worked out once.
std::vector<bool> NameTable::liveEntries(bool* looped) const
{
    enum : std::uint8_t { unknown, visiting, live, gone };
    std::vector<std::uint8_t> state(m_entries.size(), unknown);
    std::vector<std::uint32_t> chain;
    for (std::uint32_t i = 0; i < m_entries.size(); ++i) {
        chain.clear();
        std::uint32_t at = i;
        std::uint8_t answer = live;
        while (at != none) {
            if (at >= m_entries.size() || state[at] == visiting) {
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
            if (m_entries[at].flags & dead) {
                answer = gone;
                break;
            }
            at = m_entries[at].parent;
        }
        for (std::uint32_t c : chain)
            state[c] = answer;
    }
    std::vector<bool> out(m_entries.size());
    for (std::size_t i = 0; i < state.size(); ++i)
        out[i] = state[i] == live;
    return out;
}

// Drops the dead entries and orders the rest newest first (ties: the earlier entry first, as a query
// ranks them), names stored in the same order, so that a search of the store meets the newest first.
void NameTable::reorder()
{
    const std::vector<bool> live = liveEntries();
    std::vector<std::uint32_t> order;
    order.reserve(m_entries.size());
    for (std::uint32_t i = 0; i < m_entries.size(); ++i)
        if (live[i])
            order.push_back(i);
    std::sort(order.begin(), order.end(), [this](std::uint32_t a, std::uint32_t b) {
        const std::uint32_t ma = m_entries[a].modified, mb = m_entries[b].modified;
        return ma != mb ? ma > mb : a < b;
    });
    std::vector<std::uint32_t> renumbered(m_entries.size(), none);
    for (std::uint32_t i = 0; i < order.size(); ++i)
        renumbered[order[i]] = i;
    std::vector<Entry> entries;
    entries.reserve(order.size());
    std::string names;
    names.reserve(m_names.size());
    for (std::uint32_t old : order) {
        Entry e = m_entries[old];
        const std::size_t offset = names.size();
        names.append(m_names, e.nameOffset, std::size_t(e.nameLength) + e.foldLength);
        e.nameOffset = std::uint32_t(offset);
        e.parent = e.parent == none ? none : renumbered[e.parent];
        e.flags &= std::uint8_t(~moved);
        entries.push_back(e);
    }
    for (std::uint32_t& root : m_roots)
        root = renumbered[root];
    m_roots.erase(std::remove(m_roots.begin(), m_roots.end(), none), m_roots.end());
    m_entries = std::move(entries);
    m_names = std::move(names);
    m_names.shrink_to_fit();
    m_dead = 0;
    m_sorted = std::uint32_t(m_entries.size());
    m_moved.clear();
    m_moved.shrink_to_fit();
}

// Takes a table made apart (ordered before the lock is taken).
void NameTable::takeFrom(NameTable& fresh)
{
    fresh.reorder();
    std::unique_lock lock(m_mutex);
    m_entries = std::move(fresh.m_entries);
    m_names = std::move(fresh.m_names);
    m_roots = std::move(fresh.m_roots);
    m_dead = 0;
    m_sorted = fresh.m_sorted;
    m_moved.clear();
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
    takeFrom(fresh);
    return true;
}

bool NameTable::alive(std::uint32_t index) const
{
    for (std::uint32_t at = index; at != none; at = m_entries[at].parent)
        if (m_entries[at].flags & dead)
            return false;
    return true;
}

QString NameTable::pathOf(std::uint32_t index) const
{
    std::vector<std::uint32_t> chain;
    for (std::uint32_t at = index; at != none; at = m_entries[at].parent)
        chain.push_back(at);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const Entry& e = m_entries[*it];
        if (!path.empty() && path.back() != '/')
            path += '/';
        path.append(m_names, e.nameOffset, e.nameLength);
    }
    return QString::fromStdString(path);
}

std::uint32_t NameTable::find(const QString& path) const
{
    for (std::uint32_t root : m_roots) {
        const Entry& r = m_entries[root];
        const QString rootPath = QString::fromUtf8(m_names.data() + r.nameOffset, r.nameLength);
        if (path == rootPath)
            return root;
        const QString prefix = rootPath.endsWith(u'/') ? rootPath : rootPath + u'/';
        if (!path.startsWith(prefix))
            continue;
        std::uint32_t at = root;
        for (const QString& part : path.mid(prefix.size()).split(u'/', Qt::SkipEmptyParts)) {
            const std::string name = part.toStdString();
            std::uint32_t next = none;
            for (std::uint32_t i = 0; i < m_entries.size() && next == none; ++i) {
                const Entry& e = m_entries[i];
                if (e.parent == at && (e.flags & folder) && !(e.flags & dead) && e.nameLength == name.size()
                    && std::memcmp(m_names.data() + e.nameOffset, name.data(), name.size()) == 0)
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
        if (m_entries[index].parent != none) {   // a root stays, empty or not
            m_entries[index].flags |= dead;
            ++m_dead;
        }
        return;
    }
    std::unordered_map<std::string, std::uint32_t> known;
    for (std::uint32_t i = 0; i < m_entries.size(); ++i) {
        const Entry& e = m_entries[i];
        if (e.parent == index && !(e.flags & dead))
            known.emplace(m_names.substr(e.nameOffset, e.nameLength), i);
    }
    const bool hiddenHere = m_entries[index].flags & hidden;
    CancelToken never;
    for (NameTableListing::Item& item : listing.items) {
        const auto found = known.find(item.name);
        if (found != known.end() && bool(m_entries[found->second].flags & folder) == item.isFolder) {
            Entry& e = m_entries[found->second];
            if (e.modified != item.modified && found->second < m_sorted && !(e.flags & moved)) {
                e.flags |= moved;   // out of its place in the age order: looked at apart
                m_moved.push_back(found->second);
            }
            e.modified = item.modified;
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
    for (const auto& [name, gone] : known) {
        m_entries[gone].flags |= dead;
        ++m_dead;
    }
    // Many dead entries, or many out of the age order (searched apart on every query): order anew.
    if ((m_dead >= 4096 && m_dead * 4 >= qint64(m_entries.size()))
        || m_entries.size() - m_sorted + m_moved.size() > 16384)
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
    // The newest `inspected` matches: a min-heap on the modification time.
    std::priority_queue<Found, std::vector<Found>, std::greater<Found>> newest;
    const char* names = m_names.data();
    const auto consider = [&](std::uint32_t i) {
        const Entry& e = m_entries[i];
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
    const auto holds = [&](const Entry& e) {
        const std::string_view name(names + e.nameOffset + (e.foldLength ? e.nameLength : 0),
                                    e.foldLength ? e.foldLength : e.nameLength);
        return name.find(folded) != std::string_view::npos;
    };
    // Searches the store's bytes [from, to) (names lie in entry order, each followed by its folded
    // form when it has one) and gives `found` each entry whose folded form holds the term, or whose
    // name does when it is its own folded form, until `found` says no more. False when cancelled.
    const std::string_view store(m_names);
    const auto search = [&](std::size_t from, std::size_t to, const auto& found) {
        std::size_t entry = 0;
        qint64 steps = 0;
        while (from < to) {
            if ((++steps & 0x3ff) == 0 && isCancelled(token))
                return false;
            const char* hit = nameTableFind(names + from, to - from, folded);
            if (!hit)
                break;
            const std::size_t at = std::size_t(hit - names);
            // The entry whose bytes hold `at`: the last one starting at or before it.
            const auto next = std::upper_bound(m_entries.begin() + qsizetype(entry), m_entries.end(), at,
                                               [](std::size_t offset, const Entry& e) { return offset < e.nameOffset; });
            entry = std::size_t(next - m_entries.begin()) - 1;
            const Entry& e = m_entries[entry];
            const std::size_t begin = e.nameOffset + (e.foldLength ? e.nameLength : 0);
            const std::size_t end = begin + (e.foldLength ? e.foldLength : e.nameLength);
            if (at < begin) {
                from = begin;   // a match in a name whose folded form follows: look there
                continue;
            }
            if (at + folded.size() <= end && !found(std::uint32_t(entry)))
                break;
            from = end;
        }
        return true;
    };
    // Newest first: the names added since the table was ordered and those modified since, then the
    // ordered names until none left can be newer than the oldest of the `inspected` held, which for a
    // common fragment comes after a few thousand names.
    const std::size_t orderedBytes = m_sorted < m_entries.size() ? m_entries[m_sorted].nameOffset : store.size();
    if (!search(orderedBytes, store.size(), [&](std::uint32_t i) { return consider(i), true; }))
        return out;
    for (std::uint32_t i : m_moved)
        if (holds(m_entries[i]))
            consider(i);
    const bool searched = search(0, orderedBytes, [&](std::uint32_t i) {
        const Entry& e = m_entries[i];
        if (e.flags & moved)
            return true;
        if (newest.size() == std::size_t(inspected) && !(Found{e.modified, i} > newest.top()))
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
        const Entry& e = m_entries[f.index];
        const std::string_view name(names + e.nameOffset + (e.foldLength ? e.nameLength : 0),
                                    e.foldLength ? e.foldLength : e.nameLength);
        const int rank = name == folded ? 0 : name.substr(0, folded.size()) == folded ? 1 : 2;
        ranked.push_back({rank, f});
    }
    std::sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        return a.rank != b.rank ? a.rank < b.rank : a.found > b.found;
    });
    for (const Ranked& r : ranked) {
        if (out.size() >= kept || isCancelled(token))
            break;
        const Entry& e = m_entries[r.found.index];
        const QString path = pathOf(r.found.index);
        struct stat st;
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            continue;   // gone since the table last heard of it
        out.append({path, QString::fromUtf8(names + e.nameOffset, e.nameLength), FileKind(FileKind::Value(e.kind)).rawValue()});
    }
    return out;
}

bool NameTable::save(const QString& file, qint64 stamp) const
{
    std::shared_lock lock(m_mutex);
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const std::uint64_t header[4] = {std::uint64_t(stamp), m_roots.size(), m_entries.size(), m_names.size()};
    out.write(g_nameTableMagic, sizeof g_nameTableMagic);
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    out.write(reinterpret_cast<const char*>(m_roots.data()), qint64(m_roots.size() * sizeof(std::uint32_t)));
    out.write(reinterpret_cast<const char*>(m_entries.data()), qint64(m_entries.size() * sizeof(Entry)));
    out.write(m_names.data(), qint64(m_names.size()));
    return out.commit();
}

bool NameTable::load(const QString& file, qint64 stamp)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    std::string bytes;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= qint64(8 + 4 * 8) && st.st_size < (qint64(1) << 34);
    if (ok) {
        bytes.resize(std::size_t(st.st_size));
        std::size_t got = 0;
        while (ok && got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            ok = n > 0;
            got += ok ? std::size_t(n) : 0;
        }
    }
    ::close(fd);
    if (!ok || std::memcmp(bytes.data(), g_nameTableMagic, 8) != 0)
        return false;
    std::uint64_t header[4];
    std::memcpy(header, bytes.data() + 8, sizeof header);
    const auto [savedStamp, rootCount, entryCount, nameBytes] = header;
    const std::uint64_t expected = 8 + sizeof header + rootCount * 4 + entryCount * sizeof(Entry) + nameBytes;
    if (qint64(savedStamp) != stamp || rootCount > entryCount || entryCount >= none || nameBytes > 0xffffffffull
        || expected != bytes.size())
        return false;
    const char* at = bytes.data() + 8 + sizeof header;
    std::vector<std::uint32_t> roots(rootCount);
    std::memcpy(roots.data(), at, rootCount * 4);
    at += rootCount * 4;
    std::vector<Entry> entries(entryCount);
    std::memcpy(entries.data(), at, entryCount * sizeof(Entry));
    at += entryCount * sizeof(Entry);
    for (std::uint32_t root : roots)
        if (root >= entryCount || entries[root].parent != none)
            return false;
    for (std::uint64_t i = 0; i < entryCount; ++i) {
        const Entry& e = entries[i];
        if ((e.parent != none && e.parent >= entryCount) || std::uint64_t(e.nameOffset) + e.nameLength + e.foldLength > nameBytes
            || e.nameLength == 0 || e.kind > FileKind::other)
            return false;
    }
    NameTable fresh(m_fold);
    fresh.m_roots = std::move(roots);
    fresh.m_entries = std::move(entries);
    fresh.m_names.assign(at, nameBytes);
    bool looped = false;
    fresh.liveEntries(&looped);
    if (looped)
        return false;   // no chain of parents may loop
    takeFrom(fresh);
    return true;
}

QStringList NameTable::roots() const
{
    std::shared_lock lock(m_mutex);
    QStringList out;
    for (std::uint32_t root : m_roots)
        out.append(pathOf(root));
    return out;
}

qint64 NameTable::count() const
{
    std::shared_lock lock(m_mutex);
    return qint64(m_entries.size()) - m_dead;
}

qint64 NameTable::memoryBytes() const
{
    std::shared_lock lock(m_mutex);
    return qint64(m_entries.capacity() * sizeof(Entry) + m_names.capacity() + m_roots.capacity() * 4
                  + m_moved.capacity() * 4);
}

} // namespace qm
