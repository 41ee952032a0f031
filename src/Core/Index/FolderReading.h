#pragma once

// How the index reads folders on Linux, shared by the walk (FolderWalk.cpp), the measuring of single
// folders (FolderMeasuring.cpp) and the blocks measured whole (StorageScanner.cpp): every folder is
// opened relative to its parent's descriptor (O_NOFOLLOW) and listed once with getdents64, its entries
// examined with statx relative to it; links are never followed. Plain functions, callable on any
// thread; a folder that cannot be opened or listed reads as missing, an entry that cannot be examined
// is left out. Internal to the index area.

#include "Core/Index/DerivedDataLink.h"
#include "Core/Index/IndexRecords.h"
#include "Core/Index/IndexScope.h"
#include "Core/Index/ScanContext.h"
#include "Core/Index/ScanPace.h"
#include "Models/FileKind.h"
#include "Platform/NativePath.h"

#include <QFile>
#include <QSet>
#include <QString>
#include <QStringDecoder>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qm::folders {

inline constexpr double referenceOffsetUnix = 978307200.0;

inline std::atomic<int> g_activeWalks{0};

struct ActiveWalk {
    ActiveWalk() { g_activeWalks.fetch_add(1); }
    ~ActiveWalk() { g_activeWalks.fetch_sub(1); }
};

inline QSet<QString> makeSet(std::initializer_list<const char*> names)
{
    QSet<QString> set;
    for (const char* n : names)
        set.insert(QString::fromUtf8(n));
    return set;
}

inline QString childPath(const QString& parent, const QString& name)
{
    if (parent.endsWith(u'/'))
        return parent + name;
    QString p;
    p.reserve(parent.size() + 1 + name.size());
    p += parent;
    p += u'/';
    p += name;
    return p;
}

// The path of a subfolder known by its name as listed on disk.
inline QString childPath(const QString& parent, const std::string& rawName)
{
    return childPath(parent, NativePath::decode(QByteArrayView(rawName.data(), qsizetype(rawName.size()))));
}

inline bool atOrBelow(QStringView path, QStringView folder)
{
    return path == folder || (path.size() > folder.size() && path.startsWith(folder) && path[folder.size()] == u'/');
}

// Per thread: records keep copies of these names, and copies of one string shared by every walking
// thread would have all of them contend for its reference count.
inline const QString& kindName(FileKind kind)
{
    thread_local const std::array<QString, 8> names = [] {
        std::array<QString, 8> n;
        for (FileKind k : FileKind::allCases())
            n[std::size_t(FileKind::Value(k))] = k.rawValue();
        return n;
    }();
    return names[std::size_t(FileKind::Value(kind))];
}

// One statx answer about an entry, never following a link.
struct Status {
    bool ok = false;
    bool isDirectory = false;
    bool isRegular = false;
    qint64 size = 0;
    quint32 links = 1;
    dev_t device = 0;
    ino_t inode = 0;
    double modified = distantPast;
    std::optional<double> created;
};

inline double toReference(const struct statx_timestamp& ts)
{
    return double(ts.tv_sec) - referenceOffsetUnix + double(ts.tv_nsec) / 1e9;
}

inline Status statusAt(int dirFd, const char* name)
{
    Status s;
    struct statx st {};
    const unsigned mask = STATX_TYPE | STATX_SIZE | STATX_NLINK | STATX_INO | STATX_MTIME | STATX_BTIME;
    if (::statx(dirFd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, mask, &st) != 0)
        return s;
    s.ok = true;
    s.isDirectory = S_ISDIR(st.stx_mode);
    s.isRegular = S_ISREG(st.stx_mode);
    s.size = qint64(st.stx_size);
    s.links = st.stx_nlink;
    s.device = makedev(st.stx_dev_major, st.stx_dev_minor);
    s.inode = st.stx_ino;
    if (st.stx_mask & STATX_MTIME)
        s.modified = toReference(st.stx_mtime);
    if (st.stx_mask & STATX_BTIME)
        s.created = toReference(st.stx_btime);
    return s;
}

// The file's logical size: Linux has no files whose contents live only elsewhere.
inline qint64 onDiskBytes(const Status& s) { return s.size > 0 ? s.size : s.size; }

// The birth time where the file system records one (no date added exists here), else the modification.
inline double arrival(const Status& s) { return s.created ? *s.created : s.modified; }

// What the walk knows of a lower-cased extension: its kind and its "kind|ext" key (empty for no
// extension), remembered per thread, since the walk meets the same few hundred extensions over and
// over. What `of` gives stays put until `forgetIfMany`, which a walk calls between folders.
struct ExtensionFacts {
    QString kind;
    QString kindExtension;
    bool transient = false;   // a listed transient extension (IndexScope::isTransientExtension)
};

class KnownExtensions {
public:
    static KnownExtensions& here()
    {
        thread_local KnownExtensions known;
        return known;
    }

    const ExtensionFacts& of(QStringView ext)
    {
        // Looked up through a view of the caller's characters; only a new extension is copied.
        auto it = m_facts.find(QString::fromRawData(ext.data(), ext.size()));
        if (it == m_facts.end()) {
            const QString key = ext.toString();
            const QString& kind = kindName(FileKind::fromExtension(key));
            it = m_facts
                     .emplace(key, ExtensionFacts{kind, key.isEmpty() ? QString() : kind + u'|' + key,
                                                  !key.isEmpty() && IndexScope::isTransientExtension(key)})
                     .first;
        }
        return it->second;
    }

    // The facts of a file name's extension (IndexScope::lowerExtension). An extension of up to eight
    // ASCII characters, nearly every one a walk meets, is found by its lower-cased characters packed
    // in a word, with no string made or hashed.
    const ExtensionFacts& ofName(QStringView name)
    {
        // The last dot, looked for here: the library's search is a call per name.
        qsizetype dot = name.size() - 1;
        while (dot >= 0 && name[dot] != u'.')
            --dot;
        if (dot <= 0 || dot == name.size() - 1)
            return none();
        const QStringView ext = name.mid(dot + 1);
        const std::optional<quint64> word = packedLower(ext);
        if (!word)
            return of(IndexScope::lowerExtension(name, m_buffer));
        std::size_t at = slotOf(*word);
        for (; m_words[at] != 0; at = (at + 1) % wordSlots)
            if (m_words[at] == *word)
                return *m_wordFacts[at];
        const ExtensionFacts& facts = of(IndexScope::lowerExtension(name, m_buffer));
        if (m_wordCount < wordSlots / 2) {
            m_words[at] = *word;
            m_wordFacts[at] = &facts;
            ++m_wordCount;
        }
        return facts;
    }

    void forgetIfMany()
    {
        if (m_facts.size() > 4096) {
            m_facts.clear();
            m_none = nullptr;
            m_words.fill(0);
            m_wordCount = 0;
        }
    }

private:
    struct Hash {
        std::size_t operator()(const QString& s) const { return qHash(s); }
    };
    static constexpr std::size_t wordSlots = 1024;

    const ExtensionFacts& none()
    {
        if (!m_none)
            m_none = &of(QStringView());
        return *m_none;
    }
    // Up to eight ASCII characters, lower-cased, one a byte from the lowest (never 0: a name holds no
    // NUL); nothing for a longer extension or one with another character.
    static std::optional<quint64> packedLower(QStringView ext)
    {
        if (ext.size() > 8)
            return std::nullopt;
        quint64 word = 0;
        for (qsizetype i = 0; i < ext.size(); ++i) {
            char16_t c = ext[i].unicode();
            if (c == 0 || c >= 0x80)
                return std::nullopt;
            if (c >= u'A' && c <= u'Z')
                c = char16_t(c + (u'a' - u'A'));
            word |= quint64(c) << (8 * i);
        }
        return word;
    }
    static std::size_t slotOf(quint64 word) { return std::size_t((word * 0x9E3779B97F4A7C15ull) >> 54); }

    std::unordered_map<QString, ExtensionFacts, Hash> m_facts;   // its entries never move
    std::array<quint64, wordSlots> m_words{};                    // 0: a free slot
    std::array<const ExtensionFacts*, wordSlots> m_wordFacts{};
    std::size_t m_wordCount = 0;
    const ExtensionFacts* m_none = nullptr;
    QString m_buffer;
};

inline FileEntry entryFor(const QString& path, QStringView name, const Status& s, qint64 bytes, bool isPackage)
{
    FileEntry e;
    e.path = path;
    e.bytes = bytes;
    e.modified = s.modified;
    e.arrived = arrival(s);
    e.kind = KnownExtensions::here().ofName(name).kind;
    e.isPackage = isPackage;
    return e;
}

// The same, for a file directly in the folder a walk lists: no path is made. Its kind and key stay
// valid until the walk's thread next calls KnownExtensions::forgetIfMany. The file is the user's
// content when its folder's files count (`folderCounts`) and it is not transient, or transient files
// count too; its extension's part of that is judged once per extension.
inline CountedFile countedFor(QStringView name, const Status& s, qint64 bytes, bool isPackage, bool folderCounts,
                              bool transientCounts)
{
    const ExtensionFacts& facts = KnownExtensions::here().ofName(name);
    const bool userContent =
        folderCounts && (transientCounts || !(facts.transient || IndexScope::isTransientByName(name)));
    return CountedFile{FileFacts{name, bytes, s.modified, arrival(s), &facts.kind, isPackage}, &facts.kindExtension,
                       userContent};
}

inline FileFacts factsFor(QStringView name, const Status& s, qint64 bytes, bool isPackage)
{
    return countedFor(name, s, bytes, isPackage, false, true).file;
}

inline bool userContentFile(bool folderCounts, QStringView name, const ScanContext& context)
{
    return folderCounts
           && (context.configuration.isDisabled(IndexScope::Rule::transientFiles) || !IndexScope::isTransientName(name));
}

// One folder's listing, read in one pass with getdents64 on the open descriptor. The names are decoded
// together into one buffer that each item's name points into, so listing a folder costs a few
// allocations instead of one per entry, and none once a listing is reused for folder after folder (a
// walk's thread keeps one). An item's name is only valid while its listing lives and is not read
// again: code that keeps a name copies it with `owned`.
struct Listing {
    struct Item {
        QString name;
        unsigned char type;
        std::size_t raw;   // offset of the NUL-terminated name in `names`
    };
    std::vector<Item> items;
    std::string names;
    QString text;
    std::vector<unsigned char> types;   // while reading
    std::vector<std::size_t> starts;    // while reading: each name's offset in `names`
    const char* raw(const Item& item) const { return names.data() + item.raw; }
};

inline QString owned(const QString& name) { return QString(name.constData(), name.size()); }

inline bool readListing(int fd, Listing& out)
{
    out.items.clear();
    out.names.clear();
    out.types.clear();
    out.starts.clear();
    alignas(8) char buffer[32768];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::getdents64(fd, buffer, sizeof buffer);
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        for (ssize_t offset = 0; offset < n;) {
            const auto* d = reinterpret_cast<const struct dirent64*>(buffer + offset);
            offset += d->d_reclen;
            const char* name = d->d_name;
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                continue;
            out.types.push_back(d->d_type);
            out.starts.push_back(out.names.size());
            out.names.append(name, std::strlen(name) + 1);
        }
    }
    const std::size_t count = out.types.size();
    out.items.reserve(count);
    if (!QByteArrayView(out.names.data(), qsizetype(out.names.size())).isValidUtf8()) {
        // A name that is not UTF-8 keeps its bytes (escaped), so that it stays apart from its
        // look-alikes and its path reaches the file again.
        for (std::size_t i = 0; i < count; ++i)
            out.items.push_back({NativePath::decode(out.names.data() + out.starts[i]), out.types[i], out.starts[i]});
        return ok;
    }
    // The names end in NUL, which stays a separator through decoding; the characters go into the
    // text the listing held before, where it has room.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    out.text.resize(decoder.requiredSpace(qsizetype(out.names.size())));
    QChar* chars = out.text.data();
    const QChar* end = decoder.appendToBuffer(chars, QByteArrayView(out.names.data(), qsizetype(out.names.size())));
    const QChar* start = chars;
    for (std::size_t i = 0; i < count; ++i) {
        const QChar* stop = std::find(start, end, QChar(0));
        if (stop == end) {
            // Never expected; decode the rest one by one rather than misname them.
            for (; i < count; ++i)
                out.items.push_back({NativePath::decode(out.names.data() + out.starts[i]), out.types[i], out.starts[i]});
            break;
        }
        out.items.push_back({QString::fromRawData(start, stop - start), out.types[i], out.starts[i]});
        start = stop + 1;
    }
    return ok;
}

inline int openChild(int parentFd, const char* name)
{
    return ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

inline int openPath(const QString& path, bool followLink)
{
    int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    if (!followLink)
        flags |= O_NOFOLLOW;
    return ::open(NativePath::encode(path).constData(), flags);
}

inline dev_t deviceOf(int fd)
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? st.st_dev : dev_t(0);
}

struct FileId {
    dev_t device;
    ino_t inode;
    bool operator==(const FileId&) const = default;
};
struct FileIdHash {
    size_t operator()(const FileId& id) const { return std::hash<quint64>()(quint64(id.inode) * 31 + id.device); }
};
using FileIds = std::unordered_set<FileId, FileIdHash>;

// Whether a multiply-linked file was met before in this block (a file that cannot be identified counts).
inline bool seenBefore(const Status& s, FileIds& ids)
{
    if (s.links <= 1)
        return false;
    return !ids.insert(FileId{s.device, s.inode}).second;
}


// One open folder of a depth-first descent and the subfolders still to visit below it.
struct FolderFrame {
    int fd;
    QString path;
    dev_t device;
    std::vector<std::string> subfolders;
    std::size_t next = 0;
};

// Descends depth first: opens each pending subfolder relative to its parent's descriptor and hands it
// to `process`, which lists it and pushes its frame. Closes every descriptor, also when stopped early.
template <typename Process, typename KeepGoing>
inline void descend(std::vector<FolderFrame>& stack, Process&& process, KeepGoing&& keepGoing)
{
    while (!stack.empty() && keepGoing()) {
        FolderFrame& top = stack.back();
        if (top.next >= top.subfolders.size()) {
            ::close(top.fd);
            stack.pop_back();
            continue;
        }
        const std::string name = top.subfolders[top.next++];
        const QString path = childPath(top.path, name);
        const dev_t device = top.device;
        const int fd = openChild(top.fd, name.c_str());
        if (fd >= 0)
            process(fd, path, device);
    }
    for (auto& frame : stack)
        ::close(frame.fd);
    stack.clear();
}

// Visits every regular file below an open folder, on its file system only, never following a link:
// visit(folderPath, name, status). Mount points in `mounts` (bind mounts) are not entered. Returns false
// when the pace was stopped.
template <typename Visit>
inline bool enumerateTree(int rootFd, const QString& rootPath, ScanPace* pace, const QSet<QString>* mounts,
                   Visit&& visit)
{
    auto stopped = [&] { return pace && pace->stopped(); };
    std::vector<FolderFrame> stack;
    auto list = [&](int fd, const QString& path, dev_t device) {
        FolderFrame frame{fd, path, device, {}, 0};
        Listing listing;
        readListing(fd, listing);
        for (const auto& item : listing.items) {
            if (stopped())
                break;
            const Status s = statusAt(fd, listing.raw(item));
            if (!s.ok)
                continue;
            if (s.isDirectory) {
                if (s.device == device
                    && !(mounts && !mounts->isEmpty() && mounts->contains(childPath(path, item.name))))
                    frame.subfolders.emplace_back(listing.raw(item));
            } else if (s.isRegular) {
                visit(path, item.name, s);
            }
        }
        stack.push_back(std::move(frame));
    };
    const int first = ::dup(rootFd);
    if (first < 0)
        return true;
    list(first, rootPath, deviceOf(rootFd));
    descend(stack, list, [&] { return !stopped(); });
    return !stopped();
}

inline qint64 packageSumAt(int fd, const QString& path, ScanPace* pace, const QSet<QString>* mounts)
{
    qint64 sum = 0;
    FileIds ids;
    enumerateTree(fd, path, pace, mounts, [&](const QString&, const QString&, const Status& s) {
        if (seenBefore(s, ids))
            return;
        sum += onDiskBytes(s);
        if (pace)
            pace->tick(path);
    });
    return sum;
}

inline DirectoryAggregate collapsedAt(int fd, const QString& path, const ScanContext& context, Instant now,
                               qint64 todayIndex, ScanPace* pace)
{
    DirectoryAggregate record;
    record.folder.path = path;
    record.scope = ScopeMark::build(path);
    record.rebuildable = true;
    record.setSeldom(&SeldomMembers::linkedProject, DerivedDataLink::workspaceFolder(path));
    const bool counts = IndexScope::countsAsActivity(path, context.configuration);
    if (fd < 0)
        return record;
    FileIds ids;
    enumerateTree(fd, path, pace, &context.mountPoints, [&](const QString& folder, const QString& name, const Status& s) {
        if (seenBefore(s, ids))
            return;
        record.add(entryFor(childPath(folder, name), name, s, onDiskBytes(s), false), now, todayIndex,
                   userContentFile(counts, name, context), &context.clock);
        if (pace)
            pace->tick(path);
    });
    record.squeeze();
    return record;
}

// The skip test for an entry whose parent folder passed it: only the last component can change the
// answer, so the whole-path tests reduce to tests of the name.
inline bool shouldSkipChild(const QString& path, const QString& name, const std::optional<QString>& root,
                     const ScanContext& context)
{
    // Asked of every entry: the literals' lengths are known here, not measured per call.
    if (name.startsWith(u'.')) {
        if (name.startsWith(QLatin1StringView(".Trash")) || name == QLatin1StringView(".git")
            || IndexScope::volumeMetadataNames().contains(name))
            return true;
    }
    if (name.size() == 10 && name == QLatin1StringView("lost+found"))
        return true;
    for (const QString& lib : context.libraryFolders)
        if (path == lib) {
            bool inRoot = false;
            for (const QString& r : context.libraryRoots)
                inRoot = inRoot || IndexScope::covers(r, path);
            if (!inRoot)
                return true;
        }
    if (root && *root == context.configuration.home && context.protectedFolders.contains(path))
        return true;
    for (const QString& t : context.trashFolders)
        if (path == t)
            return true;
    for (const QString& e : context.userExclusions)
        if (path == e)
            return true;
    return false;
}



// A folder's empty record. `userByName`: the folder is known to be the user's own already (see
// IndexScope::isUserChildOfUser), so its whole path is not judged again.
inline DirectoryAggregate openRecord(const QString& path, const ScanContext& context, bool hasRepository,
                                     bool userByName = false)
{
    DirectoryAggregate record;
    record.folder.path = path;
    const auto v = userByName ? IndexScope::DirectoryVerdict::user() : IndexScope::verdict(path, context.configuration);
    using K = IndexScope::DirectoryVerdict::Kind;
    switch (v.kind) {
    case K::excluded: record.scope = ScopeMark::excluded(v.rule); break;
    case K::userFolder: record.scope = ScopeMark::userFolder(v.path); break;
    case K::collapsed: record.scope = ScopeMark::excluded(v.rule); break;
    case K::hidden: record.scope = ScopeMark::excluded(IndexScope::Rule::hiddenFolders); break;
    case K::user: break;
    }
    record.isDownloads = context.isDownloads(path);
    record.hasRepository = hasRepository;
    return record;
}

inline bool isHidden(const QString& name) { return name.startsWith(u'.'); }

inline bool keptWhenHidden(const QString& name)
{
    return IndexScope::buildFolderNames().contains(name) || IndexScope::derivedDataNames().contains(name);
}

inline bool isRootPath(const ScanContext& context, const QString& path)
{
    for (const IndexRoot& r : context.ownership.roots())
        if (r.path == path)
            return true;
    return false;
}

inline QStringList namesOf(const Listing& listing)
{
    QStringList names;
    names.reserve(qsizetype(listing.items.size()));
    for (const auto& item : listing.items)
        names.append(item.name);
    return names;
}

} // namespace qm::folders
