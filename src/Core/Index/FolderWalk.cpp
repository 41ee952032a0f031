// The walk of one root: StorageScanner::walk, spread over several threads unless paced.

#include "Core/Index/StorageScanner.h"

#include "Core/Index/FolderReading.h"

#include <QHash>

#include <sched.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace qm {

using namespace folders;

namespace {

// The walk's one table of records, filled by every walking thread: a record goes in once its folder
// is counted, moved, and never moves again between tables.
struct WalkTable {
    QHash<QString, DirectoryAggregate> directories;
    std::mutex lock;

    void put(const QString& path, DirectoryAggregate&& record)
    {
        std::lock_guard guard(lock);
        directories.emplace(path, std::move(record));
    }
};

// What one walking thread gathers.
struct WalkPart {
    WalkTable& table;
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
    // Each entry's path is made in one buffer: only the few kept (a block, a mount) are copied.
    QString entryPath = path;
    if (!entryPath.endsWith(u'/'))
        entryPath += u'/';
    const qsizetype prefix = entryPath.size();
    for (const auto& item : listing.items) {
        if (pace.stopped())
            break;
        ++out.seen;
        entryPath.resize(prefix);
        entryPath += item.name;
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
                parent.add(factsFor(item.name, s, bytes, true), rules.now, rules.todayIndex, counts(parent, item.name),
                           &context.clock);
            } else if (StorageScanner::isBuildRoot(item.name, path, namesNow())) {
                const int child = openChild(fd, listing.raw(item));
                const QString blockPath(entryPath.constData(), entryPath.size());
                DirectoryAggregate block = collapsedAt(child, blockPath, context, rules.now, rules.todayIndex, &pace);
                if (child >= 0)
                    ::close(child);
                out.table.put(blockPath, std::move(block));
            } else {
                subfolders.emplace_back(listing.raw(item));
            }
        } else if (s.isRegular) {
            DirectoryAggregate& parent = recordNow();
            parent.add(factsFor(item.name, s, onDiskBytes(s), false), rules.now, rules.todayIndex,
                       counts(parent, item.name), &context.clock);
            pace.tick(path);
        }
    }
    if (record) {
        record->squeeze();
        out.table.put(path, std::move(*record));
    }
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
    WalkTable table;
    std::vector<WalkPart> parts(static_cast<std::size_t>(threads), WalkPart{table});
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

    for (const auto& part : parts)
        result.seen += part.seen;
    result.directories = std::move(table.directories);
    return result;
}

} // namespace qm
