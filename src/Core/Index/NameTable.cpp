#include "Core/Index/NameTable.h"

#include "Models/FileKind.h"

#include <QByteArray>
#include <QFile>
#include <QSaveFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <queue>
#include <unordered_map>

namespace qm {

namespace {

constexpr char g_nameTableMagic[8] = {'Q', 'M', 'N', 'A', 'M', 'E', 'S', '1'};

bool nameTableAscii(const std::string& s)
{
    for (unsigned char c : s)
        if (c >= 0x80)
            return false;
    return true;
}

std::uint8_t nameTableKind(const std::string& name, bool isFolder)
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
        out.items.push_back({n, isFolder, isFolder && st.st_dev == device,
                             std::uint32_t(std::clamp<qint64>(st.st_mtim.tv_sec, 0, 0xffffffffLL))});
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

std::uint32_t NameTable::append(std::uint32_t parent, const std::string& name, std::uint8_t kind, std::uint8_t flags,
                                std::uint32_t modified)
{
    std::string folded;
    if (nameTableAscii(name)) {
        folded = name;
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
    fresh.m_entries.shrink_to_fit();
    fresh.m_names.shrink_to_fit();
    std::unique_lock lock(m_mutex);
    m_entries = std::move(fresh.m_entries);
    m_names = std::move(fresh.m_names);
    m_roots = std::move(fresh.m_roots);
    m_dead = 0;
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
    std::unique_lock lock(m_mutex);
    m_entries = std::move(fresh.m_entries);
    m_names = std::move(fresh.m_names);
    m_roots = std::move(fresh.m_roots);
    m_dead = 0;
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
            m_entries[found->second].modified = item.modified;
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
    compactIfSparse();
}

void NameTable::compactIfSparse()
{
    if (m_dead < 4096 || m_dead * 4 < qint64(m_entries.size()))
        return;
    // Keeps the live entries in their order (a folder always precedes its children) and renumbers.
    std::vector<std::uint32_t> renumbered(m_entries.size(), none);
    std::vector<Entry> entries;
    std::string names;
    entries.reserve(m_entries.size() - std::size_t(m_dead));
    for (std::uint32_t i = 0; i < m_entries.size(); ++i) {
        Entry e = m_entries[i];
        if ((e.flags & dead) || (e.parent != none && renumbered[e.parent] == none))
            continue;
        const std::size_t offset = names.size();
        names.append(m_names, e.nameOffset, std::size_t(e.nameLength) + e.foldLength);
        e.nameOffset = std::uint32_t(offset);
        e.parent = e.parent == none ? none : renumbered[e.parent];
        renumbered[i] = std::uint32_t(entries.size());
        entries.push_back(e);
    }
    for (std::uint32_t& root : m_roots)
        root = renumbered[root];
    m_roots.erase(std::remove(m_roots.begin(), m_roots.end(), none), m_roots.end());
    m_entries = std::move(entries);
    m_names = std::move(names);
    m_dead = 0;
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
    const std::size_t count = m_entries.size();
    const auto consider = [&](std::size_t i) {
        const Entry& e = m_entries[i];
        if ((e.flags & dead) || (!withHidden && (e.flags & hidden)) || e.parent == none)
            return;
        if (newest.size() < std::size_t(inspected))
            newest.push({e.modified, std::uint32_t(i)});
        else if (Found{e.modified, std::uint32_t(i)} > newest.top()) {
            newest.pop();
            newest.push({e.modified, std::uint32_t(i)});
        }
    };
    // One search over the whole name store (names lie in entry order, each followed by its folded
    // form when it has one); a match counts only inside an entry's folded form, or inside its name
    // when the name is its own folded form. Then the search goes on after that entry.
    const std::string_view store(m_names);
    std::size_t from = 0;
    std::size_t entry = 0;
    qint64 steps = 0;
    while (from < store.size()) {
        if ((++steps & 0x3ff) == 0 && isCancelled(token))
            return out;
        const void* hit = ::memmem(names + from, store.size() - from, folded.data(), folded.size());
        if (!hit)
            break;
        const std::size_t at = std::size_t(static_cast<const char*>(hit) - names);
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
        if (at + folded.size() <= end)
            consider(entry);
        from = std::max(at + 1, end);
        if (at + folded.size() <= end || at >= end)
            from = end;
    }
    (void)count;
    struct Ranked {
        int rank;
        Found found;
    };
    std::vector<Ranked> ranked;
    while (!newest.empty()) {
        const Found f = newest.top();
        newest.pop();
        if (!alive(f.index))
            continue;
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
        // A parent always comes before its children, so no chain of parents can loop.
        if ((e.parent != none && e.parent >= i) || std::uint64_t(e.nameOffset) + e.nameLength + e.foldLength > nameBytes
            || e.nameLength == 0 || e.kind > FileKind::other)
            return false;
    }
    std::unique_lock lock(m_mutex);
    m_roots = std::move(roots);
    m_entries = std::move(entries);
    m_names.assign(at, nameBytes);
    m_dead = 0;
    for (const Entry& e : m_entries)
        m_dead += (e.flags & dead) ? 1 : 0;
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
    return qint64(m_entries.capacity() * sizeof(Entry) + m_names.capacity() + m_roots.capacity() * 4);
}

} // namespace qm
