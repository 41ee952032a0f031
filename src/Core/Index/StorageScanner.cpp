#include "Core/Index/StorageScanner.h"

#include "Core/Index/DerivedDataLink.h"
#include "Core/Settings/ScannerSettings.h"
#include "Models/FileKind.h"
#include "Platform/NativePath.h"
#include "Platform/Paths.h"
#include "Platform/Volumes.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

namespace qm {

namespace {

constexpr double referenceOffsetUnix = 978307200.0;

std::atomic<int> g_activeWalks{0};

struct ActiveWalk {
    ActiveWalk() { g_activeWalks.fetch_add(1); }
    ~ActiveWalk() { g_activeWalks.fetch_sub(1); }
};

QSet<QString> makeSet(std::initializer_list<const char*> names)
{
    QSet<QString> set;
    for (const char* n : names)
        set.insert(QString::fromUtf8(n));
    return set;
}

QString childPath(const QString& parent, const QString& name)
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
QString childPath(const QString& parent, const std::string& rawName)
{
    return childPath(parent, NativePath::decode(QByteArrayView(rawName.data(), qsizetype(rawName.size()))));
}

bool atOrBelow(QStringView path, QStringView folder)
{
    return path == folder || (path.size() > folder.size() && path.startsWith(folder) && path[folder.size()] == u'/');
}

// Per thread: records keep copies of these names, and copies of one string shared by every walking
// thread would have all of them contend for its reference count.
const QString& kindName(FileKind kind)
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

double toReference(const struct statx_timestamp& ts)
{
    return double(ts.tv_sec) - referenceOffsetUnix + double(ts.tv_nsec) / 1e9;
}

Status statusAt(int dirFd, const char* name)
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
qint64 onDiskBytes(const Status& s) { return s.size > 0 ? s.size : s.size; }

// The birth time where the file system records one (no date added exists here), else the modification.
double arrival(const Status& s) { return s.created ? *s.created : s.modified; }

// The kind of a lower-cased extension, remembered per thread: the walk meets the same few hundred
// extensions over and over.
const QString& kindOfExtension(QStringView ext)
{
    thread_local QHash<QString, QString> kinds;
    // Looked up through a view of the caller's characters; only a new extension is copied.
    auto it = kinds.constFind(QString::fromRawData(ext.data(), ext.size()));
    if (it == kinds.constEnd()) {
        if (kinds.size() > 4096)
            kinds.clear();
        const QString key = ext.toString();
        it = kinds.insert(key, kindName(FileKind::fromExtension(key)));
    }
    return *it;
}

FileEntry entryFor(const QString& path, QStringView name, const Status& s, qint64 bytes, bool isPackage)
{
    FileEntry e;
    e.path = path;
    e.bytes = bytes;
    e.modified = s.modified;
    e.arrived = arrival(s);
    thread_local QString buffer;
    e.kind = kindOfExtension(IndexScope::lowerExtension(name, buffer));
    e.isPackage = isPackage;
    return e;
}

bool userContentFile(bool folderCounts, QStringView name, const ScanContext& context)
{
    return folderCounts
           && (context.configuration.isDisabled(IndexScope::Rule::transientFiles) || !IndexScope::isTransientName(name));
}

// One folder's listing, read in one pass with getdents64 on the open descriptor. The names are decoded
// together into one buffer that each item's name points into, so listing a folder costs a few
// allocations instead of one per entry. An item's name is only valid while its listing lives: code
// that keeps a name copies it with `owned`.
struct Listing {
    struct Item {
        QString name;
        unsigned char type;
        std::size_t raw;   // offset of the NUL-terminated name in `names`
    };
    std::vector<Item> items;
    std::string names;
    QString text;
    const char* raw(const Item& item) const { return names.data() + item.raw; }
};

QString owned(const QString& name) { return QString(name.constData(), name.size()); }

bool readListing(int fd, Listing& out)
{
    alignas(8) char buffer[32768];
    std::vector<unsigned char> types;
    std::vector<std::size_t> offsets;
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
            offsets.push_back(out.names.size());
            types.push_back(d->d_type);
            out.names.append(name, std::strlen(name) + 1);
        }
    }
    out.items.reserve(offsets.size());
    if (!QByteArrayView(out.names.data(), qsizetype(out.names.size())).isValidUtf8()) {
        // A name that is not UTF-8 keeps its bytes (escaped), so that it stays apart from its
        // look-alikes and its path reaches the file again.
        for (std::size_t i = 0; i < offsets.size(); ++i)
            out.items.push_back({NativePath::decode(out.names.data() + offsets[i]), types[i], offsets[i]});
        return ok;
    }
    // The names end in NUL, which stays a separator through decoding.
    out.text = QString::fromUtf8(out.names.data(), qsizetype(out.names.size()));
    const QChar* chars = out.text.constData();
    qsizetype start = 0;
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        const qsizetype end = out.text.indexOf(QChar(0), start);
        if (end < 0) {
            // Never expected; decode the rest one by one rather than misname them.
            for (; i < offsets.size(); ++i)
                out.items.push_back({NativePath::decode(out.names.data() + offsets[i]), types[i], offsets[i]});
            break;
        }
        out.items.push_back({QString::fromRawData(chars + start, end - start), types[i], offsets[i]});
        start = end + 1;
    }
    return ok;
}

int openChild(int parentFd, const char* name)
{
    return ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

int openPath(const QString& path, bool followLink)
{
    int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    if (!followLink)
        flags |= O_NOFOLLOW;
    return ::open(NativePath::encode(path).constData(), flags);
}

dev_t deviceOf(int fd)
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
bool seenBefore(const Status& s, FileIds& ids)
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
void descend(std::vector<FolderFrame>& stack, Process&& process, KeepGoing&& keepGoing)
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
bool enumerateTree(int rootFd, const QString& rootPath, StorageScanner::Pace* pace, const QSet<QString>* mounts,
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

qint64 packageSumAt(int fd, const QString& path, StorageScanner::Pace* pace, const QSet<QString>* mounts)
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

DirectoryAggregate collapsedAt(int fd, const QString& path, const ScanContext& context, Instant now,
                               qint64 todayIndex, StorageScanner::Pace* pace)
{
    DirectoryAggregate record;
    record.scope = ScopeMark::build(path);
    record.rebuildable = true;
    record.linkedProject = DerivedDataLink::workspaceFolder(path);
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
    return record;
}

// The skip test for an entry whose parent folder passed it: only the last component can change the
// answer, so the whole-path tests reduce to tests of the name.
bool shouldSkipChild(const QString& path, const QString& name, const std::optional<QString>& root,
                     const ScanContext& context)
{
    if (name.startsWith(u'.')) {
        if (name.startsWith(QLatin1StringView(".Trash")) || name == u".git" || IndexScope::volumeMetadataNames().contains(name))
            return true;
    }
    if (name == u"lost+found")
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

} // namespace

size_t qHash(const CollapsedRoot& root, size_t seed) { return qHashMulti(seed, root.path, int(root.kind)); }

// ---- ScanContext

ScanContext::ScanContext(const IndexScope::Configuration& config, const QStringList& exclusions,
                         const QList<IndexRoot>& roots, const QSet<QString>& protectedSet,
                         const std::optional<QStringList>& downloads, const LocalClock& localClock)
    : configuration(config), ownership(roots), protectedFolders(protectedSet), clock(localClock)
{
    downloadsFolders = downloads ? *downloads
                                 : StorageScanner::downloadsFolders(roots, configuration.home, std::nullopt,
                                                                    &DiskProbe::isDirectory);
    for (const QString& e : exclusions)
        userExclusions.append(IndexScope::normalise(e));
    libraryFolders = IndexScope::libraryFolders(configuration.home);
    QStringList names(IndexScope::trashNames().begin(), IndexScope::trashNames().end());
    std::sort(names.begin(), names.end());
    for (const QString& n : names) {
        bool covered = false;
        for (const QString& other : names)
            covered = covered || (other != n && n.startsWith(other));
        if (!covered)
            trashMarkers.append(u'/' + n);
    }
    trashFolders.append(IndexScope::normalise(Paths::dataHome() + QStringLiteral("/Trash")));
    for (const IndexRoot& r : roots)
        for (const QString& lib : libraryFolders)
            if (IndexScope::covers(lib, r.path)) {
                libraryRoots.append(r.path);
                break;
            }
}

ScanContext ScanContext::make(const QList<IndexRoot>& roots, const Probe& probe)
{
    IndexScope::Configuration configuration = IndexScope::Configuration::stored();
    configuration.indexHidden = StorageScanner::storedIndexHidden();
    const QStringList exclusions = StorageScanner::storedUserExclusions();
    const QStringList& protectedList = StorageScanner::protectedFolders();
    const QSet<QString> protectedSet(protectedList.begin(), protectedList.end());
    const QString bootDownloads = Paths::userFolder(Paths::UserFolder::Downloads);
    const QStringList downloads = StorageScanner::downloadsFolders(
        roots, configuration.home, bootDownloads.isEmpty() ? std::nullopt : std::optional<QString>(bootDownloads), probe);
    ScanContext context(configuration, exclusions, roots, protectedSet, downloads,
                        LocalClock::around(QDateTime::currentDateTimeUtc()));
    for (const Volumes::Mount& mount : Volumes::mounts())
        context.mountPoints.insert(IndexScope::normalise(mount.mountPoint));
    return context;
}

ScanContext ScanContext::current(const QList<IndexRoot>& roots) { return make(roots, &DiskProbe::isDirectory); }

ScanContext ScanContext::cached(const QList<IndexRoot>& roots)
{
    return make(roots, [](const QString& path) { return DiskProbe::remembered(path).value_or(false); });
}

bool ScanContext::isMountPoint(const QString& path) const
{
    return !mountPoints.isEmpty() && mountPoints.contains(path);
}

bool ScanContext::isDownloads(QStringView path) const
{
    for (const QString& d : downloadsFolders)
        if (atOrBelow(path, d))
            return true;
    return false;
}

// ---- DiskProbe

namespace {
struct ProbeAnswers {
    std::mutex mutex;
    QHash<QString, bool> answers;
};
ProbeAnswers& probeAnswers()
{
    static ProbeAnswers a;
    return a;
}
} // namespace

bool DiskProbe::isDirectory(const QString& path)
{
    struct stat st {};
    const bool answer = ::stat(NativePath::encode(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
    auto& a = probeAnswers();
    std::lock_guard guard(a.mutex);
    a.answers.insert(path, answer);
    return answer;
}

std::optional<bool> DiskProbe::remembered(const QString& path)
{
    auto& a = probeAnswers();
    std::lock_guard guard(a.mutex);
    auto it = a.answers.constFind(path);
    if (it == a.answers.constEnd())
        return std::nullopt;
    return *it;
}

// ---- Pace

StorageScanner::Pace::Pace(Emit emit, StopFlag stop)
    : m_emit(std::move(emit)), m_stop(std::move(stop)), m_lastBreath(Clock::now())
{
}

void StorageScanner::Pace::tick(const QString& path)
{
    const qint64 discovered = m_discovered.fetch_add(1, std::memory_order_relaxed) + 1;
    auto now = Clock::now();
    if (now.time_since_epoch().count() < m_nextCheck.load(std::memory_order_relaxed))
        return;
    // Another thread reporting right now does it for this one too; while one rests, all rest.
    std::unique_lock lock(m_lock, std::try_to_lock);
    if (!lock.owns_lock()) {
        if (m_resting.load(std::memory_order_relaxed))
            std::lock_guard wait(m_lock);
        return;
    }
    if (!m_lastEmit || now - *m_lastEmit > std::chrono::milliseconds(250)) {
        m_lastEmit = now;
        if (m_emit)
            m_emit(ScanEvent{ScanEvent::Kind::progress, discovered, path, {}});
    }
    if (now - m_lastBreath > std::chrono::milliseconds(25)) {
        const double breath = storedBreath();
        if (breath > 0) {
            m_resting.store(true, std::memory_order_relaxed);
            std::this_thread::sleep_for(std::chrono::duration<double>(breath));
            m_resting.store(false, std::memory_order_relaxed);
        }
        m_lastBreath = now = Clock::now();
    }
    const auto next = std::min(*m_lastEmit + std::chrono::milliseconds(250), m_lastBreath + std::chrono::milliseconds(25));
    m_nextCheck.store(std::max(next, now).time_since_epoch().count(), std::memory_order_relaxed);
}

// ---- Settings mirror: the values live with the settings (ScannerSettings); the scanner only reads them.

std::mutex& StorageScanner::settingsLock() { return ScannerSettings::settingsLock(); }
double StorageScanner::storedBreath() { return ScannerSettings::breath(); }
void StorageScanner::setStoredBreath(double seconds) { ScannerSettings::setBreath(seconds); }
QStringList StorageScanner::storedUserExclusions() { return ScannerSettings::snapshot().userExclusions; }
void StorageScanner::setStoredUserExclusions(const QStringList& folders) { ScannerSettings::setUserExclusions(folders); }
bool StorageScanner::storedIndexHidden() { return ScannerSettings::snapshot().indexHidden; }
void StorageScanner::setStoredIndexHidden(bool on) { ScannerSettings::setIndexHidden(on); }
qint64 StorageScanner::storedDuplicateCandidateSize() { return ScannerSettings::duplicateCandidateSize(); }
void StorageScanner::setStoredDuplicateCandidateSize(qint64 bytes) { ScannerSettings::setDuplicateCandidateSize(bytes); }

// ---- Tables

const QSet<QString>& StorageScanner::projectMarkers()
{
    static const QSet<QString> s =
        makeSet({"package.json", "package.swift", "cargo.toml", "pyproject.toml", "requirements.txt", "go.mod",
                 "gemfile", "composer.json", "pubspec.yaml", "makefile", "dockerfile", "tsconfig.json"});
    return s;
}

const QSet<QString>& StorageScanner::buildMarkers()
{
    static const QSet<QString> s = makeSet({"package.swift", "package.json", "build.gradle", "build.gradle.kts",
                                            "settings.gradle", "cmakelists.txt", "makefile", "pubspec.yaml"});
    return s;
}

const QSet<QString>& StorageScanner::cargoMarkers()
{
    static const QSet<QString> s = makeSet({"cargo.toml", "pom.xml"});
    return s;
}

const QStringList& StorageScanner::protectedFolders()
{
    static const QStringList folders = [] {
        QStringList list;
        for (auto kind : {Paths::UserFolder::Desktop, Paths::UserFolder::Documents, Paths::UserFolder::Downloads}) {
            const QString p = Paths::userFolder(kind);
            if (!p.isEmpty())
                list.append(IndexScope::normalise(p));
        }
        return list;
    }();
    return folders;
}

QList<IndexRoot> StorageScanner::bootRoots(const VolumeIdentity& volume, const QString& home)
{
    QList<IndexRoot> roots;
    const QString h = IndexScope::normalise(home);
    roots.append(IndexRoot{h, volume, false});
    for (const QString& p : protectedFolders())
        if (IndexScope::normalise(p) != h)
            roots.append(IndexRoot{IndexScope::normalise(p), volume, false});
    const QString derived = IndexScope::normalise(home + QStringLiteral("/Library/Developer/Xcode/DerivedData"));
    if (QFileInfo(derived).isDir())
        roots.append(IndexRoot{derived, volume, false});
    const QString caches = IndexScope::simulatorCaches(h);
    if (QFileInfo(caches).isDir())
        roots.append(IndexRoot{caches, volume, true});
    return roots;
}

bool StorageScanner::shouldSkip(const QString& path, const std::optional<QString>& root, const ScanContext& context)
{
    for (const QString& lib : context.libraryFolders)
        if (atOrBelow(path, lib)) {
            bool inRoot = false;
            for (const QString& r : context.libraryRoots)
                inRoot = inRoot || IndexScope::covers(r, path);
            if (!inRoot)
                return true;
            break;
        }
    if (root && *root == context.configuration.home && context.protectedFolders.contains(path))
        return true;
    for (const QString& marker : context.trashMarkers)
        if (path.contains(marker))
            return true;
    for (const QString& t : context.trashFolders)
        if (atOrBelow(path, t))
            return true;
    if (path.endsWith(QLatin1StringView("/.git")) || path.contains(QLatin1StringView("/.git/")))
        return true;
    if (IndexScope::isVolumeMetadata(path))
        return true;
    // The file system's own recovery folder is volume metadata too.
    if (path.endsWith(QLatin1StringView("/lost+found")) || path.contains(QLatin1StringView("/lost+found/")))
        return true;
    for (const QString& e : context.userExclusions)
        if (IndexScope::covers(e, path))
            return true;
    return false;
}

QStringList StorageScanner::downloadsFolders(const QList<IndexRoot>& roots, const QString& home,
                                             const std::optional<QString>& bootDownloads,
                                             const ScanContext::Probe& probe)
{
    QStringList out;
    QSet<QString> volumes;
    for (const IndexRoot& r : roots) {
        if (volumes.contains(r.volume.id))
            continue;
        volumes.insert(r.volume.id);
        if (r.volume.isBoot) {
            out.append(IndexScope::normalise(bootDownloads ? *bootDownloads : home + QStringLiteral("/Downloads")));
        } else {
            const QString d = IndexScope::normalise(r.volume.mountPoint + QStringLiteral("/Downloads"));
            if (probe && probe(d))
                out.append(d);
        }
    }
    return out;
}

namespace {

DirectoryAggregate openRecord(const QString& path, const ScanContext& context, bool hasRepository)
{
    DirectoryAggregate record;
    const auto v = IndexScope::verdict(path, context.configuration);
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

bool isHidden(const QString& name) { return name.startsWith(u'.'); }

bool keptWhenHidden(const QString& name)
{
    return IndexScope::buildFolderNames().contains(name) || IndexScope::derivedDataNames().contains(name);
}

bool isRootPath(const ScanContext& context, const QString& path)
{
    for (const IndexRoot& r : context.ownership.roots())
        if (r.path == path)
            return true;
    return false;
}

QStringList namesOf(const Listing& listing)
{
    QStringList names;
    names.reserve(qsizetype(listing.items.size()));
    for (const auto& item : listing.items)
        names.append(item.name);
    return names;
}

} // namespace

DirectoryAggregate StorageScanner::open(const QString& path, const ScanContext& context)
{
    struct stat st {};
    const bool repository = ::lstat(NativePath::encode(childPath(path, QStringLiteral(".git"))).constData(), &st) == 0;
    return openRecord(path, context, repository);
}

bool StorageScanner::isPackageName(QStringView name)
{
    const QString e = IndexScope::lowerExtension(name);
    return !e.isEmpty() && IndexScope::bundleExtensions().contains(e);
}

bool StorageScanner::hasProjectMarker(const QStringList& names, const QString& child)
{
    const bool target = child == u"target";
    const QSet<QString>& markers = target ? cargoMarkers() : buildMarkers();
    for (const QString& n : names) {
        const QString lower = n.toLower();
        if (markers.contains(lower))
            return true;
        if (!target && (lower.endsWith(QLatin1StringView(".xcodeproj")) || lower.endsWith(QLatin1StringView(".xcworkspace"))))
            return true;
    }
    return false;
}

namespace {

// The names in a folder, reached by its exact bytes (its name need not be UTF-8); empty when it
// cannot be listed.
QStringList namesIn(const QString& folder)
{
    QStringList names;
    const int fd = openPath(folder, true);
    if (fd < 0)
        return names;
    Listing listing;
    readListing(fd, listing);
    ::close(fd);
    for (const auto& item : listing.items)
        names.append(owned(item.name));
    return names;
}

} // namespace

bool StorageScanner::hasProjectMarker(const QString& folder, const QString& child)
{
    return hasProjectMarker(namesIn(folder), child);
}

namespace {
template <typename Names>
bool buildRootWith(const QString& name, const QString& parent, Names&& names)
{
    if (IndexScope::derivedDataNames().contains(name))
        return false;
    const qsizetype slash = parent.lastIndexOf(u'/');
    if (IndexScope::derivedDataNames().contains(parent.mid(slash + 1)))
        return true;
    if (IndexScope::buildFolderNames().contains(name))
        return true;
    const QString lower = name.toLower();
    if (IndexScope::conditionalBuildFolderNames().contains(lower))
        return StorageScanner::hasProjectMarker(names(), lower);
    return false;
}
} // namespace

bool StorageScanner::isBuildRoot(const QString& name, const QString& parent)
{
    return buildRootWith(name, parent, [&] { return namesIn(parent); });
}

bool StorageScanner::isBuildRoot(const QString& name, const QString& parent, const QStringList& parentNames)
{
    return buildRootWith(name, parent, [&] { return parentNames; });
}

DirectoryAggregate StorageScanner::collapsedAggregate(const QString& path, const ScanContext& context, Instant now,
                                                      qint64 todayIndex, Pace* pace)
{
    const int fd = openPath(path, false);
    DirectoryAggregate record = collapsedAt(fd, path, context, now, todayIndex, pace);
    if (fd >= 0)
        ::close(fd);
    return record;
}

qint64 StorageScanner::packageSum(const QString& path, Pace* pace)
{
    const int fd = openPath(path, false);
    if (fd < 0)
        return 0;
    const qint64 sum = packageSumAt(fd, path, pace, nullptr);
    ::close(fd);
    return sum;
}

// ---- The walk

namespace {

// What one walking thread gathers.
struct WalkPart {
    QHash<QString, DirectoryAggregate> directories;
    qint64 seen = 0;
};

// The rules of one walk, shared read-only by its threads.
struct WalkRules {
    const ScanContext& context;
    std::optional<QString> rootPath;
    Instant now;
    qint64 todayIndex;
    StorageScanner::Pace& pace;
    bool indexHidden;
    bool transientCounts;
};

// Lists one open folder, counts its files and the blocks measured whole below it, and appends the
// subfolders still to descend into.
void visitFolder(int fd, const QString& path, dev_t device, bool atRoot, const WalkRules& rules, WalkPart& out,
                 std::vector<std::string>& subfolders)
{
    const ScanContext& context = rules.context;
    StorageScanner::Pace& pace = rules.pace;
    Listing listing;
    readListing(fd, listing);
    std::optional<DirectoryAggregate> record;
    std::optional<QStringList> names;
    auto namesNow = [&]() -> const QStringList& {
        if (!names)
            names = namesOf(listing);
        return *names;
    };
    auto recordNow = [&]() -> DirectoryAggregate& {
        if (!record) {
            const bool repository = std::any_of(listing.items.begin(), listing.items.end(),
                                                [](const Listing::Item& i) { return i.name == u".git"; });
            record = openRecord(path, context, repository);
        }
        return *record;
    };
    auto counts = [&](const DirectoryAggregate& parent, const QString& name) {
        return parent.scope.isUser() && (rules.transientCounts || !IndexScope::isTransientName(name));
    };
    for (const auto& item : listing.items) {
        if (pace.stopped())
            break;
        ++out.seen;
        const QString entryPath = childPath(path, item.name);
        // Below the root every parent passed the whole-path test already.
        if (atRoot ? StorageScanner::shouldSkip(entryPath, rules.rootPath, context)
                   : shouldSkipChild(entryPath, item.name, rules.rootPath, context))
            continue;
        const bool hidden = !rules.indexHidden && isHidden(item.name);
        if (hidden && item.type != DT_DIR && item.type != DT_UNKNOWN)
            continue;
        const Status s = statusAt(fd, listing.raw(item));
        if (!s.ok)
            continue;
        if (hidden && (!s.isDirectory || !keptWhenHidden(item.name)))
            continue;
        if (s.isDirectory) {
            // Another file system, or a bind mount showing a folder of this one a second time: walked
            // only when it is an index root of its own.
            if (s.device != device || context.isMountPoint(entryPath)) {
                if (isRootPath(context, entryPath))
                    recordNow().subfolders.append(owned(item.name));
                continue;
            }
            DirectoryAggregate& parent = recordNow();
            parent.subfolders.append(owned(item.name));
            if (StorageScanner::isPackageName(item.name)) {
                const int child = openChild(fd, listing.raw(item));
                const qint64 bytes = child >= 0 ? packageSumAt(child, entryPath, &pace, &context.mountPoints) : 0;
                if (child >= 0)
                    ::close(child);
                parent.add(entryFor(entryPath, item.name, s, bytes, true), rules.now, rules.todayIndex,
                           counts(parent, item.name), &context.clock);
            } else if (StorageScanner::isBuildRoot(item.name, path, namesNow())) {
                const int child = openChild(fd, listing.raw(item));
                DirectoryAggregate block = collapsedAt(child, entryPath, context, rules.now, rules.todayIndex, &pace);
                if (child >= 0)
                    ::close(child);
                out.directories.emplace(entryPath, std::move(block));
            } else {
                subfolders.emplace_back(listing.raw(item));
            }
        } else if (s.isRegular) {
            DirectoryAggregate& parent = recordNow();
            parent.add(entryFor(entryPath, item.name, s, onDiskBytes(s), false), rules.now, rules.todayIndex,
                       counts(parent, item.name), &context.clock);
            pace.tick(path);
        }
    }
    if (record)
        out.directories.emplace(path, std::move(*record));
}

// An open folder whose subfolders are still waiting: closed when the last of them has been opened.
struct OpenFolder {
    int fd;
    explicit OpenFolder(int d) : fd(d) {}
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;
    ~OpenFolder() { ::close(fd); }
};

struct PendingFolder {
    std::shared_ptr<OpenFolder> parent;
    std::string name;
    QString path;
    dev_t device;
};

// The walking threads' common stack of folders still to visit. Taken last in, first out, so each
// thread goes depth first and only the folders along the open branches hold a descriptor.
class PendingFolders {
public:
    explicit PendingFolders(StorageScanner::Pace& pace) : m_pace(pace) {}

    void push(const std::shared_ptr<OpenFolder>& parent, const QString& parentPath, dev_t device,
              std::vector<std::string>& names)
    {
        {
            std::lock_guard guard(m_lock);
            for (auto it = names.rbegin(); it != names.rend(); ++it) {
                QString path = childPath(parentPath, *it);
                m_pending.push_back(PendingFolder{parent, std::move(*it), std::move(path), device});
            }
        }
        m_ready.notify_all();
    }

    // The next folder to visit, or none once every thread is idle with nothing left, or the walk stopped.
    std::optional<PendingFolder> take()
    {
        std::unique_lock lock(m_lock);
        for (;;) {
            if (m_pace.stopped())
                return std::nullopt;
            if (!m_pending.empty()) {
                PendingFolder next = std::move(m_pending.back());
                m_pending.pop_back();
                ++m_busy;
                return next;
            }
            if (m_busy == 0) {
                m_ready.notify_all();
                return std::nullopt;
            }
            // A stop is noticed within the wait's bound even when no folder arrives.
            m_ready.wait_for(lock, std::chrono::milliseconds(50));
        }
    }

    void done()
    {
        bool idle;
        {
            std::lock_guard guard(m_lock);
            idle = --m_busy == 0 && m_pending.empty();
        }
        if (idle)
            m_ready.notify_all();
    }

private:
    StorageScanner::Pace& m_pace;
    std::mutex m_lock;
    std::condition_variable m_ready;
    std::vector<PendingFolder> m_pending;
    int m_busy = 0;
};

void walkThread(PendingFolders& pending, const WalkRules& rules, WalkPart& out)
{
    std::vector<std::string> subfolders;
    while (std::optional<PendingFolder> folder = pending.take()) {
        const int fd = openChild(folder->parent->fd, folder->name.c_str());
        folder->parent.reset();
        if (fd >= 0) {
            subfolders.clear();
            visitFolder(fd, folder->path, folder->device, false, rules, out, subfolders);
            if (subfolders.empty())
                ::close(fd);
            else
                pending.push(std::make_shared<OpenFolder>(fd), folder->path, folder->device, subfolders);
        }
        pending.done();
    }
}

// How many threads an unpaced walk uses: directory reads and file status calls scale well across
// cores, and a walk that pauses between steps is meant to stay light, so it keeps to one.
int walkThreads()
{
    if (StorageScanner::storedBreath() > 0)
        return 1;
    // The cores this process may run on, which can be fewer than the machine has.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const int cores = ::sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed)
                                                                              : int(std::thread::hardware_concurrency());
    return std::clamp(cores, 1, 8);
}

} // namespace

StorageScanner::WalkResult StorageScanner::walk(const IndexRoot& root, const ScanContext& context, Instant now,
                                                qint64 todayIndex, Pace& pace)
{
    WalkResult result;
    const int rootFd = openPath(root.path, true);
    if (rootFd < 0)
        return result;
    ActiveWalk active;
    const WalkRules rules{context,
                          root.path,
                          now,
                          todayIndex,
                          pace,
                          context.configuration.indexHidden,
                          context.configuration.isDisabled(IndexScope::Rule::transientFiles)};
    const dev_t device = deviceOf(rootFd);
    const int threads = walkThreads();
    // One part per walking thread; the root is listed into the first.
    std::vector<WalkPart> parts(static_cast<std::size_t>(threads));
    std::vector<std::string> subfolders;
    visitFolder(rootFd, root.path, device, true, rules, parts.front(), subfolders);

    if (threads <= 1) {
        std::vector<FolderFrame> stack;
        stack.push_back(FolderFrame{rootFd, root.path, device, std::move(subfolders), 0});
        descend(stack,
                [&](int fd, const QString& path, dev_t dev) {
                    FolderFrame frame{fd, path, dev, {}, 0};
                    visitFolder(fd, path, dev, false, rules, parts.front(), frame.subfolders);
                    stack.push_back(std::move(frame));
                },
                [&] { return !pace.stopped(); });
    } else {
        PendingFolders pending(pace);
        pending.push(std::make_shared<OpenFolder>(rootFd), root.path, device, subfolders);
        std::vector<std::jthread> workers;
        workers.reserve(parts.size());
        for (auto& part : parts)
            workers.emplace_back([&pending, &rules, &part] { walkThread(pending, rules, part); });
    }   // the workers are joined here

    // The parts hold disjoint folders: the largest table becomes the result and the others move into it.
    auto largest = std::max_element(parts.begin(), parts.end(), [](const WalkPart& a, const WalkPart& b) {
        return a.directories.size() < b.directories.size();
    });
    qsizetype total = 0;
    for (const auto& part : parts)
        total += part.directories.size();
    result.directories = std::move(largest->directories);
    result.directories.reserve(total);
    for (auto& part : parts) {
        result.seen += part.seen;
        for (auto it = part.directories.begin(); it != part.directories.end(); ++it)
            result.directories.emplace(it.key(), std::move(it.value()));
        part.directories.clear();
    }
    return result;
}

// ---- The scan

Instant StorageScanner::nowReference()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - referenceOffsetUnix;
}

qint64 StorageScanner::todayIndex(Instant now, const LocalClock& clock)
{
    return qint64(std::floor((now + clock.offset(now)) / 86400.0));
}

int StorageScanner::activeWalks() { return g_activeWalks.load(); }

bool StorageScanner::scan(const QList<IndexRoot>& roots, const std::optional<QList<IndexRoot>>& among,
                          const StorageSnapshot* keeping, bool partial, const std::optional<ScanContext>& given,
                          const Emit& emit, StopFlag stop)
{
    ActiveWalk active;
    const QList<IndexRoot> all = among ? *among : roots;
    const ScanContext context = given ? *given : ScanContext::current(all);
    Pace pace(emit, stop);
    const Instant now = nowReference();
    const qint64 today = todayIndex(now, context.clock);
    StorageSnapshot snapshot;
    const RootOwnership ownership(all);

    QSet<QString> walked;
    for (const IndexRoot& r : roots)
        walked.insert(r.path);
    if (keeping) {
        for (auto it = keeping->directories.constBegin(); it != keeping->directories.constEnd(); ++it) {
            const IndexRoot* owner = ownership.owner(it.key());
            if (owner && !walked.contains(owner->path))
                snapshot.directories.insert(it.key(), it.value());
        }
        if (partial) {
            snapshot.inaccessible = keeping->inaccessible;
            snapshot.downloadsFolders = keeping->downloadsFolders;
        }
    }

    for (const IndexRoot& root : roots) {
        if (pace.stopped())
            return false;
        const QByteArray encoded = NativePath::encode(root.path);
        const bool readable = ::access(encoded.constData(), R_OK) == 0;
        const bool isProtected = context.protectedFolders.contains(root.path);
        if (readable) {
            WalkResult walkResult;
            if (root.collapsed) {
                DirectoryAggregate block = collapsedAggregate(root.path, context, now, today, &pace);
                walkResult.seen = block.totalFiles();
                walkResult.directories.insert(root.path, std::move(block));
            } else {
                walkResult = walk(root, context, now, today, pace);
            }
            if (snapshot.directories.isEmpty()) {
                snapshot.directories = std::move(walkResult.directories);
            } else {
                snapshot.directories.reserve(snapshot.directories.size() + walkResult.directories.size());
                for (auto it = walkResult.directories.begin(); it != walkResult.directories.end(); ++it)
                    snapshot.directories.emplace(it.key(), std::move(it.value()));
            }
            if (walkResult.seen == 0 && isProtected) {
                const int fd = openPath(root.path, true);
                if (fd < 0)
                    snapshot.inaccessible.append(root.path);
                else
                    ::close(fd);
            }
        } else if (isProtected) {
            snapshot.inaccessible.append(root.path);
        } else if (keeping) {
            for (auto it = keeping->directories.constBegin(); it != keeping->directories.constEnd(); ++it) {
                const IndexRoot* owner = ownership.owner(it.key());
                if (owner && owner->path == root.path)
                    snapshot.directories.insert(it.key(), it.value());
            }
        }
    }
    if (pace.stopped())
        return false;

    snapshot.roots = all;
    for (const QString& d : context.downloadsFolders)
        if (!snapshot.downloadsFolders.contains(d))
            snapshot.downloadsFolders.append(d);
    snapshot.rebuildTotals();
    snapshot.scannedAt = nowReference();
    if (partial && keeping) {
        snapshot.complete = keeping->complete;
        snapshot.version = keeping->version;
        snapshot.fullyScannedAt = keeping->fullyScannedAt;
        snapshot.zoneIdentifier = keeping->zoneIdentifier;
        snapshot.candidateFloor = std::max(keeping->candidateFloor, storedDuplicateCandidateSize());
    } else {
        snapshot.complete = true;
        snapshot.version = StorageSnapshot::currentVersion;
        snapshot.fullyScannedAt = snapshot.scannedAt;
        snapshot.zoneIdentifier = context.clock.zoneIdentifier();
        snapshot.candidateFloor = storedDuplicateCandidateSize();
    }
    if (emit)
        emit(ScanEvent{ScanEvent::Kind::finished, pace.discovered(), {}, std::move(snapshot)});
    return true;
}

// ---- Single folders

std::optional<DirectoryAggregate> StorageScanner::measureDirectory(const QString& path, const std::optional<QString>& root,
                                                                   const ScanContext& context, Instant now,
                                                                   qint64 todayIndex, const DirectoryAggregate* previous,
                                                                   const QSet<QString>& remeasure, Pace* pace)
{
    const int fd = openPath(path, isRootPath(context, path));
    if (fd < 0)
        return std::nullopt;
    Listing listing;
    if (!readListing(fd, listing)) {
        ::close(fd);
        return std::nullopt;
    }
    const dev_t device = deviceOf(fd);
    const bool repository = std::any_of(listing.items.begin(), listing.items.end(),
                                        [](const Listing::Item& i) { return i.name == u".git"; });
    DirectoryAggregate record = openRecord(path, context, repository);
    const bool indexHidden = context.configuration.indexHidden;
    const bool transientCounts = context.configuration.isDisabled(IndexScope::Rule::transientFiles);
    for (const auto& item : listing.items) {
        const QString entryPath = childPath(path, item.name);
        if (shouldSkip(entryPath, root, context))
            continue;
        const Status s = statusAt(fd, listing.raw(item));
        if (!s.ok)
            continue;
        if (!indexHidden && isHidden(item.name) && (!s.isDirectory || !keptWhenHidden(item.name)))
            continue;
        const bool userContent =
            record.scope.isUser() && (transientCounts || !IndexScope::isTransientName(item.name));
        if (s.isDirectory) {
            if ((s.device != device || context.isMountPoint(entryPath)) && !isRootPath(context, entryPath))
                continue;
            record.subfolders.append(owned(item.name));
            if (!isPackageName(item.name))
                continue;
            qint64 bytes = 0;
            const bool known = previous && previous->packages.contains(item.name);
            if (remeasure.contains(entryPath) || !known) {
                const int child = openChild(fd, listing.raw(item));
                if (child >= 0) {
                    bytes = packageSumAt(child, entryPath, pace, &context.mountPoints);
                    ::close(child);
                }
            } else {
                bytes = previous->packages.value(item.name);
            }
            record.add(entryFor(entryPath, item.name, s, bytes, true), now, todayIndex, userContent, &context.clock);
        } else if (s.isRegular) {
            record.add(entryFor(entryPath, item.name, s, onDiskBytes(s), false), now, todayIndex, userContent,
                       &context.clock);
        }
    }
    ::close(fd);
    return record;
}

void StorageScanner::adoptSubfolders(const QString& path, const DirectoryAggregate& record,
                                     const DirectoryAggregate* was, const ScanContext& context, Instant now,
                                     qint64 todayIndex, const QHash<QString, DirectoryAggregate>& previous,
                                     Pace& pace, Refresh& result, QStringList& vanished, QSet<QString>& adopted)
{
    struct Item {
        QString path;
        DirectoryAggregate now;
        std::optional<DirectoryAggregate> was;
    };
    std::vector<Item> stack;
    stack.push_back(Item{path, record, was ? std::optional<DirectoryAggregate>(*was) : std::nullopt});
    while (!stack.empty()) {
        Item item = std::move(stack.back());
        stack.pop_back();
        const QSet<QString> fresh(item.now.subfolders.begin(), item.now.subfolders.end());
        QSet<QString> old;
        if (item.was)
            old = QSet<QString>(item.was->subfolders.begin(), item.was->subfolders.end());
        for (const QString& name : old) {
            if (fresh.contains(name))
                continue;
            // Gone from the listing: its record goes, even one measured earlier in this refresh
            // (it was moved away since).
            const QString p = childPath(item.path, name);
            vanished.append(p);
            result.measured.insert(p, std::nullopt);
        }
        QStringList added;
        for (const QString& name : fresh)
            if (!item.was || !old.contains(name))
                added.append(name);
        std::sort(added.begin(), added.end());
        for (const QString& name : added) {
            if (item.now.packages.contains(name))
                continue;
            const QString p = childPath(item.path, name);
            if (result.measured.contains(p))
                continue;
            if (isBuildRoot(name, item.path)) {
                result.collapsed.insert(CollapsedRoot{p, CollapsedRoot::Kind::build});
                continue;
            }
            pace.tick(p);
            const IndexRoot* owner = context.ownership.owner(p);
            const auto prev = previous.constFind(p);
            const DirectoryAggregate* prevRecord = prev == previous.constEnd() ? nullptr : &prev.value();
            auto measured = measureDirectory(p, owner ? std::optional<QString>(owner->path) : std::nullopt, context,
                                             now, todayIndex, prevRecord, {}, &pace);
            result.measured.insert(p, measured);
            adopted.insert(p);
            if (measured)
                stack.push_back(Item{p, *measured,
                                     prevRecord ? std::optional<DirectoryAggregate>(*prevRecord) : std::nullopt});
        }
    }
}

} // namespace qm
