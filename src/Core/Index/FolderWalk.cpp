// The walk of one root: StorageScanner::walk, spread over several threads unless paced.

#include "Core/Index/StorageScanner.h"

#include "Core/Index/FolderReading.h"
#include "Platform/ParallelChunks.h"
#include "Platform/ProcessMemory.h"

#include <QHash>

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
    DirectoryRecords directories;
    std::mutex lock;
};

// What one walking thread gathers. Its finished records wait here and go into the table a batch at
// a time, so that the threads meet at the table's lock once per batch rather than once per folder.
struct WalkPart {
    static constexpr std::size_t batch = 64;
    WalkTable& table;
    std::vector<std::pair<QString, DirectoryAggregate>> finished{};
    std::vector<CountedFile> files{};   // the folder being listed's, counted once it is listed
    std::vector<ListedName> names{};    // the folder being listed's, for the walk's observer
    Listing listing{};                  // the folder being listed, one buffer reused for every folder
    QString entryPath{};                // its entries' paths, made one after another in one buffer
    qint64 seen = 0;

    void put(QString path, DirectoryAggregate&& record)
    {
        finished.emplace_back(std::move(path), std::move(record));
        if (finished.size() >= batch)
            flush();
    }
    void flush()
    {
        if (finished.empty())
            return;
        std::lock_guard guard(table.lock);
        // The table grows within this batch (a block of records, or its index doubling): its new
        // storage is taken on 2 MiB pages like the records'.
        if (const std::size_t growth = table.directories.growthBytes(qsizetype(finished.size())))
            ProcessMemory::preferLargePagesFor(growth);
        for (auto& [path, record] : finished)
            table.directories.emplace(std::move(path), std::move(record));
        finished.clear();
    }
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

// A subfolder still to visit: its name as listed and its path.
struct Subfolder {
    std::string name;
    QString path;
};

// Where a folder stands: the root, judged by its whole path; or below it, where every parent passed
// the whole-path skip test already, and where a user folder's subfolder is mostly judged by its name.
struct Place {
    bool atRoot = false;
    bool inUserFolder = false;
};

// Files counted between two reports to the pace.
constexpr qint64 ticksPerReport = 256;

// A block measured whole is watched at its top only: nothing below it is handed to the feed.
void watchBlock(const ScanContext& context, int fd, const QString& path, int parentWatch, std::string_view name)
{
    if (fd >= 0 && context.folderWatches)
        context.folderWatches(fd, path, parentWatch, name);
}

// Lists one open folder, counts its files and the blocks measured whole below it, and appends the
// subfolders still to descend into. Returns whether the folder is the user's own (its record's scope).
bool visitFolder(int fd, const QString& path, dev_t device, Place place, int watch, const WalkRules& rules,
                 WalkPart& out, std::vector<Subfolder>& subfolders)
{
    const ScanContext& context = rules.context;
    StorageScanner::Pace& pace = rules.pace;
    KnownExtensions::here().forgetIfMany();
    std::vector<CountedFile>& files = out.files;
    files.clear();
    std::vector<ListedName>& kept = out.names;
    kept.clear();
    Listing& listing = out.listing;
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
            const bool repository = std::any_of(listing.items.begin(), listing.items.end(), [](const Listing::Item& i) {
                return i.name.size() == 4 && i.name == u".git";
            });
            const bool userByName =
                place.inUserFolder
                && IndexScope::isUserChildOfUser(path, QStringView(path).mid(path.lastIndexOf(u'/') + 1),
                                                 context.configuration);
            record = openRecord(path, context, repository, userByName);
            // Its list of subfolders is sized once for every folder the listing may hold.
            const auto folders = std::count_if(listing.items.begin(), listing.items.end(), [](const Listing::Item& i) {
                return i.type == DT_DIR || i.type == DT_UNKNOWN;
            });
            record->subfolders.reserve(qsizetype(folders));
        }
        return *record;
    };
    // Each entry's path is made in the thread's one buffer: only the few kept (a subfolder, a block)
    // are copied.
    QString& entryPath = out.entryPath;
    entryPath.resize(0);
    entryPath += path;
    if (!entryPath.endsWith(u'/'))
        entryPath += u'/';
    const qsizetype prefix = entryPath.size();
    qint64 ticks = 0;
    for (const auto& item : listing.items) {
        if (pace.stopped())
            break;
        ++out.seen;
        // One call a name: the buffer is the thread's own (never shared), its room grown once.
        entryPath.resize(prefix + item.name.size());
        std::copy_n(item.name.constData(), item.name.size(), entryPath.data() + prefix);
        // Below the root every parent passed the whole-path test already.
        if (place.atRoot ? StorageScanner::shouldSkip(entryPath, rules.rootPath, context)
                         : shouldSkipChild(entryPath, item.name, rules.rootPath, context))
            continue;
        const bool hidden = !rules.indexHidden && isHidden(item.name);
        // The observer hears of hidden names the index leaves out too (a file's time unread: 0).
        if (hidden && item.type != DT_DIR && item.type != DT_UNKNOWN) {
            if (context.folderNames)
                kept.push_back({listing.raw(item), false, 0});
            continue;
        }
        const Status s = statusAt(fd, listing.raw(item));
        if (!s.ok)
            continue;
        if (context.folderNames)
            kept.push_back({listing.raw(item), s.isDirectory, std::int64_t(s.modified + referenceOffsetUnix)});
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
            // A subfolder's name in its record's list shares the characters of the path made for
            // it, which becomes its own record's key: one block for both.
            DirectoryAggregate& parent = recordNow();
            if (StorageScanner::isPackageName(item.name)) {
                parent.subfolders.append(owned(item.name));
                const int child = openChild(fd, listing.raw(item));
                watchBlock(context, child, entryPath, watch, listing.raw(item));
                const qint64 bytes = child >= 0 ? packageSumAt(child, entryPath, &pace, &context.mountPoints) : 0;
                if (child >= 0)
                    ::close(child);
                files.push_back(countedFor(item.name, s, bytes, true, parent.scope.isUser(), rules.transientCounts));
            } else if (StorageScanner::isBuildRoot(item.name, path, namesNow())) {
                const int child = openChild(fd, listing.raw(item));
                QString blockPath(entryPath.constData(), entryPath.size());
                watchBlock(context, child, blockPath, watch, listing.raw(item));
                parent.subfolders.append(sharedEnd(blockPath, item.name.size()));
                DirectoryAggregate block = collapsedAt(child, blockPath, context, rules.now, rules.todayIndex, &pace);
                if (child >= 0)
                    ::close(child);
                out.put(std::move(blockPath), std::move(block));
            } else {
                QString subfolderPath(entryPath.constData(), entryPath.size());
                parent.subfolders.append(sharedEnd(subfolderPath, item.name.size()));
                subfolders.push_back(Subfolder{listing.raw(item), std::move(subfolderPath)});
            }
        } else if (s.isRegular) {
            const DirectoryAggregate& parent = recordNow();
            files.push_back(countedFor(item.name, s, onDiskBytes(s), false, parent.scope.isUser(), rules.transientCounts));
            if (++ticks == ticksPerReport) {
                pace.tick(path, ticks);
                ticks = 0;
            }
        }
    }
    if (ticks > 0)
        pace.tick(path, ticks);
    if (context.folderNames && !pace.stopped())
        context.folderNames(path, kept);
    if (!record)
        return false;
    if (!files.empty())
        record->add(files, rules.now, rules.todayIndex, &context.clock);
    const bool user = record->scope.isUser();
    record->squeeze();
    out.put(path, std::move(*record));
    return user;
}

// An open folder whose subfolders are still waiting: closed when the last of them has been opened.
struct OpenFolder {
    int fd;
    int watch;   // what the watch feed gave for it
    OpenFolder(int d, int w) : fd(d), watch(w) {}
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;
    ~OpenFolder() { ::close(fd); }
};

struct PendingFolder {
    std::shared_ptr<OpenFolder> parent;
    std::string name;
    QString path;
    dev_t device;
    bool inUserFolder;
};

// The walking threads' common stack of folders still to visit. Taken last in, first out, so each
// thread goes depth first and only the folders along the open branches hold a descriptor.
class PendingFolders {
public:
    explicit PendingFolders(StorageScanner::Pace& pace) : m_pace(pace) {}

    void push(const std::shared_ptr<OpenFolder>& parent, dev_t device, bool inUserFolder,
              std::vector<Subfolder>& subfolders)
    {
        {
            std::lock_guard guard(m_lock);
            for (auto it = subfolders.rbegin(); it != subfolders.rend(); ++it)
                m_pending.push_back(PendingFolder{parent, std::move(it->name), std::move(it->path), device, inUserFolder});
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
    std::vector<Subfolder> subfolders;
    while (std::optional<PendingFolder> folder = pending.take()) {
        // The records this thread makes stay: their pages are best taken two megabytes at a time.
        ProcessMemory::preferLargePages();
        const int fd = openChild(folder->parent->fd, folder->name.c_str());
        const int parentWatch = folder->parent->watch;
        folder->parent.reset();
        if (fd >= 0) {
            const FolderWatchFeed& feed = rules.context.folderWatches;
            const int watch = feed ? feed(fd, folder->path, parentWatch, folder->name) : -1;
            subfolders.clear();
            const bool user = visitFolder(fd, folder->path, folder->device, Place{false, folder->inUserFolder}, watch,
                                          rules, out, subfolders);
            if (subfolders.empty())
                ::close(fd);
            else
                pending.push(std::make_shared<OpenFolder>(fd, watch), folder->device, user, subfolders);
        }
        pending.done();
    }
    out.flush();
}

// How many threads an unpaced walk uses: directory reads and file status calls scale well across
// cores, and a walk that pauses between steps is meant to stay light, so it keeps to one.
int walkThreads(const StorageScanner::Pace& pace)
{
    if (pace.rests() && StorageScanner::storedBreath() > 0)
        return 1;
    return std::clamp(usableCores(), 1, 8);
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
    const ProcessMemory::LargeHeaps largeHeaps;
    const WalkRules rules{context,
                          root.path,
                          now,
                          todayIndex,
                          pace,
                          context.configuration.indexHidden,
                          context.configuration.isDisabled(IndexScope::Rule::transientFiles)};
    const dev_t device = deviceOf(rootFd);
    const int threads = walkThreads(pace);
    // One part per walking thread; the root is listed into the first.
    WalkTable table;
    std::vector<WalkPart> parts(static_cast<std::size_t>(threads), WalkPart{table});
    std::vector<Subfolder> subfolders;
    const int watch = context.folderWatches ? context.folderWatches(rootFd, root.path, -1, {}) : -1;
    const bool user = visitFolder(rootFd, root.path, device, Place{true, false}, watch, rules, parts.front(), subfolders);
    PendingFolders pending(pace);
    pending.push(std::make_shared<OpenFolder>(rootFd, watch), device, user, subfolders);
    if (threads <= 1) {
        walkThread(pending, rules, parts.front());
    } else {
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
