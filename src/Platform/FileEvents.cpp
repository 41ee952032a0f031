#include "Platform/FileEvents.h"
#include "Platform/NativePath.h"
#include "Platform/WatchTable.h"

#include <optional>

#include <QFile>
#include <QSet>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <utility>
#include <vector>

namespace qm {

namespace {

constexpr uint32_t kFolderMask = IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM
    | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW | IN_EXCL_UNLINK;

QString cleanRoot(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

QString childPath(const QString& folder, const QString& name)
{
    return folder == QLatin1String("/") ? QLatin1Char('/') + name : folder + QLatin1Char('/') + name;
}

template <typename Text>
bool covers(const Text& folder, const Text& path)
{
    if (folder.size() == 1 && folder.front() == '/')
        return true;
    return path.size() >= folder.size() && path.startsWith(folder)
        && (path.size() == folder.size() || path.at(folder.size()) == '/');
}

// Whether a failed inotify_add_watch means the folder simply cannot be watched (it went, or is not
// ours to read) rather than that changes below it will go unseen (out of watches or kernel memory).
bool harmlessWatchError(int error)
{
    return error == ENOENT || error == EACCES || error == ENOTDIR || error == EPERM || error == ELOOP
        || error == ENAMETOOLONG;
}

} // namespace

// A lock that many hold at once to share and one alone to change (a POSIX read-write lock): a
// waiting sole holder keeps new sharers out, so it waits only for those already in.
class FeedGate {
public:
    FeedGate()
    {
        pthread_rwlockattr_t attributes;
        pthread_rwlockattr_init(&attributes);
        pthread_rwlockattr_setkind_np(&attributes, PTHREAD_RWLOCK_PREFER_WRITER_NONRECURSIVE_NP);
        pthread_rwlock_init(&m_lock, &attributes);
        pthread_rwlockattr_destroy(&attributes);
    }
    ~FeedGate() { pthread_rwlock_destroy(&m_lock); }
    FeedGate(const FeedGate&) = delete;
    FeedGate& operator=(const FeedGate&) = delete;
    void lock() { pthread_rwlock_wrlock(&m_lock); }
    void unlock() { pthread_rwlock_unlock(&m_lock); }
    void lock_shared() { pthread_rwlock_rdlock(&m_lock); }
    void unlock_shared() { pthread_rwlock_unlock(&m_lock); }

private:
    pthread_rwlock_t m_lock;
};

// The watches a feeding walk adds, waiting for the stream's thread to enter them in its table. The
// walking threads share `lock` across each inotify_add_watch and its entry here, so that they add
// watches side by side; the stream's thread takes it alone before it reads the events of a
// descriptor it may not know yet, which waits for the adds under way: an event's watch is always in
// the table by the time the event is handled. The queue itself is changed under `queueLock`, held
// for an entry only. The stream's thread is woken to take them every few thousand, so that what
// waits here stays small (names in one buffer, no allocation a folder). Shared with the feed handed
// out, which may outlive the stream.
struct WatchFeedState {
    static constexpr std::size_t takenEvery = 4096;
    struct Fed {
        int wd = -1;   // -1: no watch, and changes below the folder `lost[lostAt]` go unseen
        int parent = -1;
        std::uint32_t nameAt = 0;
        std::uint32_t nameLength = 0;
    };
    FeedGate lock;
    std::mutex queueLock;
    bool open = true;       // false once the stream is gone or no longer fed (changed holding `lock` alone)
    bool woken = false;     // the stream's thread was told to take what waits
    int inotifyFd = -1;
    int wakeFd = -1;
    int watchLimit = 0;
    int watched = 0;        // the table's size when last emptied into it
    int adding = 0;         // watches being added under the shared lock, counted against the limit
    std::atomic<int>* count = nullptr;   // the stream's, while `open`
    std::function<bool(const QString&)> watches;
    std::vector<Fed> queue;
    std::vector<char> names;
    QStringList lost;

    // With `queueLock` held.
    void push(int wd, int parent, std::string_view name)
    {
        queue.push_back(Fed{wd, parent, std::uint32_t(names.size()), std::uint32_t(name.size())});
        names.insert(names.end(), name.begin(), name.end());
        if (queue.size() >= takenEvery && !woken) {
            woken = true;
            const uint64_t one = 1;
            [[maybe_unused]] const auto r = ::write(wakeFd, &one, sizeof one);
        }
    }
    void pushLost(const QString& path)
    {
        queue.push_back(Fed{-1, -1, std::uint32_t(lost.size()), 0});
        lost.append(path);
    }

    int folder(int fd, const QString& path, int parent, std::string_view name)
    {
        const bool top = name.empty();
        if (!top && (parent < 0 || (watches && !watches(path))))
            return -1;
        // The open descriptor names the very folder the walk lists, whatever happened to its path.
        char link[48];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        std::shared_lock shared(lock);
        if (!open)
            return -1;
        if (watchLimit > 0) {
            std::lock_guard guard(queueLock);
            if (watched + int(queue.size()) + adding >= watchLimit) {
                pushLost(path);
                return -1;
            }
            ++adding;
        }
        const uint32_t mask = kFolderMask & ~uint32_t(IN_DONT_FOLLOW);
        int wd = inotify_add_watch(inotifyFd, link, mask);
        if (wd < 0 && errno == ENOENT && ::access("/proc/self/fd", F_OK) != 0)
            wd = inotify_add_watch(inotifyFd, NativePath::encode(path).constData(), kFolderMask);   // no /proc
        const int error = errno;
        const QByteArray bytes = top && wd >= 0 ? NativePath::encode(path) : QByteArray();
        std::lock_guard guard(queueLock);
        if (watchLimit > 0)
            --adding;
        if (wd < 0) {
            if (!harmlessWatchError(error))
                pushLost(path);
            return -1;
        }
        if (top)
            push(wd, -1, std::string_view(bytes.constData(), std::size_t(bytes.size())));
        else
            push(wd, parent, name);
        if (count)
            count->fetch_add(1);
        return wd;
    }
};

struct FileEvents::Private {
    // A list that keeps the first-seen order and drops repeats.
    struct OrderedSet {
        QStringList items;
        QSet<QString> seen;
        void add(const QString& s)
        {
            if (!seen.contains(s)) {
                seen.insert(s);
                items.append(s);
            }
        }
        bool isEmpty() const { return items.isEmpty(); }
        QStringList take()
        {
            seen.clear();
            return std::exchange(items, {});
        }
    };

    using Clock = std::chrono::steady_clock;

    Options options;
    int fd = -1;
    int wakeFd = -1;
    std::thread thread;
    std::atomic<bool> stopping{false};
    std::atomic<bool> ready{false};
    std::atomic<int> count{0};
    // While the stream awaits a walk's feed: what it shares with the feed, whether the feed was handed
    // out, and how the walk ended (0: not yet, 1: whole, 2: cut short).
    std::shared_ptr<WatchFeedState> feedState;    // the stream's thread's; dropped once the feed ended
    std::shared_ptr<WatchFeedState> sharedFeed;   // the same, kept for the owning thread's calls
    std::atomic<bool> fedOut{false};
    std::atomic<int> feedEnd{0};

    // Owned by the stream's thread.
    WatchTable watched;
    OrderedSet pending;
    OrderedSet lostRoots;
    // Nothing until the first batch went out: the first change is never held.
    std::optional<Clock::time_point> lastFlush;
    bool rewalk = false;

    ~Private()
    {
        if (fd >= 0)
            ::close(fd);
        if (wakeFd >= 0)
            ::close(wakeFd);
    }

    Clock::time_point now() const { return options.clock ? options.clock() : Clock::now(); }

    bool isRoot(const QString& path) const { return options.roots.contains(path); }

    // The innermost root covering `path`, or every root when none does.
    void noteLost(const QString& path)
    {
        QString best;
        for (const QString& root : options.roots) {
            if (covers(root, path) && root.size() > best.size())
                best = root;
        }
        if (!best.isEmpty()) {
            lostRoots.add(best);
            return;
        }
        for (const QString& root : options.roots)
            lostRoots.add(root);
    }

    // A folder on the way to being watched: its path, its bytes, and where its name starts in them
    // (0 for a top folder, whose parent is -1).
    struct Item {
        QString path;
        QByteArray bytes;
        int parent = -1;
        qsizetype nameAt = 0;
        QByteArrayView name() const { return QByteArrayView(bytes).sliced(nameAt); }
    };

    // Enters the fed watches in the table, in the order they were added; the feed's lock is held.
    void takeFedLocked()
    {
        WatchFeedState& state = *feedState;
        for (const WatchFeedState::Fed& fed : state.queue) {
            if (fed.wd < 0)
                noteLost(state.lost.at(qsizetype(fed.nameAt)));
            else if (!watched.contains(fed.wd))
                watched.insert(fed.wd, fed.parent, QByteArrayView(state.names.data() + fed.nameAt, qsizetype(fed.nameLength)));
        }
        state.queue.clear();
        state.names.clear();
        state.lost.clear();
        state.woken = false;
        state.watched = watched.size();
        count.store(watched.size());
    }

    // While fed: the feed's lock with the fed watches taken in; else nothing is locked.
    std::unique_lock<FeedGate> holdFeed()
    {
        if (!feedState)
            return {};
        std::unique_lock guard(feedState->lock);
        takeFedLocked();
        return guard;
    }

    // The feeding walk ended: the roots it did not reach are walked here; one cut short makes every
    // root walked again, adding the watches missing below the folders fed.
    void finishFeed(bool whole)
    {
        {
            std::lock_guard guard(feedState->lock);
            takeFedLocked();
            feedState->open = false;
            std::vector<WatchFeedState::Fed>().swap(feedState->queue);
            std::vector<char>().swap(feedState->names);
        }
        feedState.reset();
        for (const QString& root : options.roots) {
            if (stopping.load())
                break;
            if (!whole)
                addTree(topItem(root), nullptr, true);
            else if (watched.find(-1, NativePath::encode(root)) < 0)
                addTree(topItem(root), nullptr);
        }
        watched.squeeze();
        ready.store(true);
    }

    // Adds one watch; its descriptor goes to `wd`. Gives false when the folder must not be descended into.
    bool addWatch(const Item& item, int& wd)
    {
        // A feeding walk adds watches too: the table takes them first, and this one in its order.
        const auto guard = holdFeed();
        if (options.watchLimit > 0 && feedState)
            count.store(watched.size());
        if (watched.find(item.parent, item.name()) >= 0)
            return false;
        if (options.watchLimit > 0 && count.load() >= options.watchLimit) {
            noteLost(item.path);
            return false;
        }
        wd = inotify_add_watch(fd, item.bytes.constData(), kFolderMask);
        if (wd < 0) {
            // A folder that vanished or that we may not read holds nothing the index can measure
            // either; running out of watches or kernel memory means changes below it go unseen.
            if (!harmlessWatchError(errno))
                noteLost(item.path);
            return false;
        }
        if (watched.contains(wd)) {
            // The same folder reached twice (a nested root, a bind mount): keep the first path.
            return false;
        }
        watched.insert(wd, item.parent, item.name());
        count.store(watched.size());
        if (feedState)
            feedState->watched = watched.size();
        return true;
    }

    static Item topItem(const QString& path) { return Item{path, NativePath::encode(path), -1, 0}; }

    // Watches `top` and every folder below it; the folders newly watched go to `added`. With
    // `revisit`, folders watched already are listed again so that missing watches below them are added.
    void addTree(Item top, QStringList* added, bool revisit = false)
    {
        std::vector<Item> stack;
        stack.push_back(std::move(top));
        while (!stack.empty() && !stopping.load()) {
            Item item = std::move(stack.back());
            stack.pop_back();
            int wd = -1;
            const bool fresh = addWatch(item, wd);
            if (!fresh) {
                if (!revisit)
                    continue;
                wd = watched.find(item.parent, item.name());
                if (wd < 0)
                    continue;
            }
            if (fresh && added)
                added->append(item.path);
            const int dirFd = ::open(item.bytes.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (dirFd < 0)
                continue;
            struct stat own {};
            if (::fstat(dirFd, &own) != 0) {
                ::close(dirFd);
                continue;
            }
            DIR* dir = ::fdopendir(dirFd);
            if (!dir) {
                ::close(dirFd);
                continue;
            }
            while (dirent* entry = ::readdir(dir)) {
                const char* name = entry->d_name;
                if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                    continue;
                if (entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN)
                    continue;
                struct stat st {};
                if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode))
                    continue;
                const QString child = childPath(item.path, NativePath::decode(name));
                // Another file system below a root is not followed unless it is a root itself.
                if (st.st_dev != own.st_dev && !isRoot(child))
                    continue;
                if (options.watches && !options.watches(child))
                    continue;
                stack.push_back(childItem(child, item.bytes, wd, name));
            }
            ::closedir(dir);
        }
    }

    static Item childItem(const QString& path, const QByteArray& folderBytes, int folderWd, QByteArrayView name)
    {
        QByteArray bytes = folderBytes;
        if (!bytes.endsWith('/'))
            bytes.append('/');
        const qsizetype nameAt = bytes.size();
        bytes.append(name);
        return Item{path, std::move(bytes), folderWd, nameAt};
    }

    void dropTree(const QString& top)
    {
        const QByteArray topBytes = NativePath::encode(top);
        std::vector<int> gone;
        watched.forEachWatch([&](int wd) {
            const QByteArray path = watched.path(wd);
            if (path.isEmpty() || covers(topBytes, path))
                gone.push_back(wd);
        });
        for (int wd : gone) {
            inotify_rm_watch(fd, wd);
            watched.remove(wd);
        }
        count.store(watched.size());
    }

    void handle(const inotify_event& event)
    {
        if (event.mask & IN_Q_OVERFLOW) {
            for (const QString& root : options.roots) {
                lostRoots.add(root);
                pending.add(root);
            }
            rewalk = true;   // folders that appeared meanwhile have no watch yet
            return;
        }
        const QByteArray folderBytes = watched.path(event.wd);
        if (folderBytes.isEmpty())
            return;
        const QString folder = NativePath::decode(folderBytes);
        if (event.mask & IN_IGNORED) {
            // A folder whose watch the kernel ended (its file system went) takes the watches below it.
            if (watched.hasChildren(event.wd))
                dropTree(folder);
            watched.remove(event.wd);
            count.store(watched.size());
            return;
        }
        if (event.mask & (IN_DELETE_SELF | IN_UNMOUNT)) {
            // The parent reports the removal of a folder below a root; a root has no watched parent.
            if (isRoot(folder))
                pending.add(folder);
            return;   // IN_IGNORED drops the watch
        }
        if (event.mask & IN_MOVE_SELF) {
            if (isRoot(folder))
                pending.add(folder);
            return;
        }
        pending.add(folder);
        if (!(event.mask & IN_ISDIR) || event.len == 0)
            return;
        const QByteArrayView name(static_cast<const char*>(event.name));
        const QString child = childPath(folder, NativePath::decode(name));
        if (event.mask & IN_MOVED_FROM) {
            dropTree(child);
        } else if (event.mask & (IN_CREATE | IN_MOVED_TO)) {
            if (options.watches && !options.watches(child))
                return;
            QStringList added;
            addTree(childItem(child, folderBytes, event.wd, name), &added);
            for (const QString& path : added)
                pending.add(path);
        }
    }

    void readEvents()
    {
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got > 0 && feedState) {
                // Events of watches a feeding walk has just added: the table takes those first.
                std::lock_guard guard(feedState->lock);
                takeFedLocked();
            }
            if (got <= 0) {
                if (rewalk) {
                    rewalk = false;
                    for (const QString& root : options.roots)
                        addTree(topItem(root), nullptr, true);
                }
                return;   // EAGAIN: drained
            }
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                handle(*event);
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
    }

    void flush()
    {
        lastFlush = now();
        const QStringList lost = lostRoots.take();
        const QStringList paths = pending.take();
        if (!lost.isEmpty() && options.lost)
            options.lost(lost);
        if (!paths.isEmpty())
            options.handler(paths);
    }

    void run()
    {
        pthread_setname_np(pthread_self(), "qm.fsevents");
        if (!feedState) {
            for (const QString& root : options.roots) {
                if (stopping.load())
                    break;
                addTree(topItem(root), nullptr);
            }
            watched.squeeze();
            ready.store(true);
        }

        const auto latency = std::chrono::duration_cast<Clock::duration>(options.latency);
        while (!stopping.load()) {
            const bool waiting = !pending.isEmpty() || !lostRoots.isEmpty();
            int timeout = -1;
            if (waiting) {
                const auto current = now();
                const auto due = lastFlush ? *lastFlush + latency : current;
                if (due <= current) {
                    flush();
                    continue;
                }
                timeout = int(std::chrono::duration_cast<std::chrono::milliseconds>(due - current).count()) + 1;
            }
            pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
            const int n = ::poll(fds, 2, timeout);
            if (n < 0 && errno != EINTR)
                break;
            if (fds[1].revents & POLLIN) {
                uint64_t value = 0;
                [[maybe_unused]] const auto r = ::read(wakeFd, &value, sizeof value);
            }
            if (stopping.load())
                break;
            if (fds[0].revents & POLLIN)
                readEvents();
            if (feedState) {
                if (const int end = feedEnd.load()) {
                    finishFeed(end == 1);
                } else {
                    std::lock_guard guard(feedState->lock);
                    takeFedLocked();
                }
            }
        }
    }
};

std::unique_ptr<FileEvents> FileEvents::create(Options options)
{
    if (!options.handler)
        return nullptr;
    auto d = std::make_unique<Private>();
    d->fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (d->fd < 0)
        return nullptr;
    d->wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (d->wakeFd < 0)
        return nullptr;
    QStringList roots;
    for (const QString& root : options.roots) {
        const QString clean = cleanRoot(root);
        if (!clean.isEmpty() && !roots.contains(clean))
            roots.append(clean);
    }
    options.roots = roots;
    if (options.awaitsFeed) {
        d->feedState = std::make_shared<WatchFeedState>();
        d->feedState->inotifyFd = d->fd;
        d->feedState->wakeFd = d->wakeFd;
        d->feedState->watchLimit = options.watchLimit;
        d->feedState->watches = options.watches;
        d->feedState->count = &d->count;
        d->sharedFeed = d->feedState;
    }
    if (options.latency.count() < 0)
        options.latency = std::chrono::milliseconds(0);
    d->options = std::move(options);
    Private* raw = d.get();
    d->thread = std::thread([raw] { raw->run(); });
    return std::unique_ptr<FileEvents>(new FileEvents(std::move(d)));
}

FileEvents::FileEvents(std::unique_ptr<Private> p) : d(std::move(p)) {}

FileEvents::~FileEvents()
{
    d->stopping.store(true);
    if (const auto& state = d->sharedFeed) {
        // A feed still held by a walk adds nothing from here on (the descriptor is about to close).
        std::lock_guard guard(state->lock);
        state->open = false;
    }
    const uint64_t one = 1;
    [[maybe_unused]] const auto r = ::write(d->wakeFd, &one, sizeof one);
    if (d->thread.joinable())
        d->thread.join();
}

FileEvents::Feed FileEvents::feed()
{
    const auto state = d->sharedFeed;
    if (!state || d->feedEnd.load() != 0)
        return {};
    d->fedOut.store(true);
    return [state](int fd, const QString& path, int parent, std::string_view name) {
        return state->folder(fd, path, parent, name);
    };
}

void FileEvents::feedEnded(bool whole)
{
    if (!d->sharedFeed || d->feedEnd.load() != 0)
        return;
    d->feedEnd.store(whole && d->fedOut.load() ? 1 : 2);
    const uint64_t one = 1;
    [[maybe_unused]] const auto r = ::write(d->wakeFd, &one, sizeof one);
}

const QStringList& FileEvents::roots() const { return d->options.roots; }
bool FileEvents::isReady() const { return d->ready.load(); }
int FileEvents::watchCount() const { return d->count.load(); }

} // namespace qm
