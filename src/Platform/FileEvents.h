#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string_view>

namespace qm {

// A recursive file-system event stream over a list of root folders, built on inotify.
//
// inotify watches one folder at a time, so every folder below the roots gets its own watch: added by a
// walk when the stream starts and whenever a folder appears, dropped when it goes. The walk never
// follows symbolic links and never crosses into another file system (unless that folder is a root of
// its own). Folders the `watches` predicate refuses (excluded, hidden or collapsed subtrees) get no
// watch and neither do their descendants.
//
// Changes are reported as batches of folder paths (the folder whose entries changed, plus every folder
// of a tree that appeared, plus a root that was removed or moved away). The first change of the
// stream and the first after a quiet period are delivered at once; later ones are coalesced over the
// latency window. When the kernel queue overflows, or a watch cannot be added for
// lack of resources or because the watch limit was reached, the events below a root are lost: the
// `lost` handler receives that root (for an overflow, every root), before the batch's `handler` call.
//
// A stream made to await a feed (`awaitsFeed`) walks nothing at first: a walk that opens every folder
// anyway (the first full scan) hands it each open folder through `feed()` before listing it, and the
// watch is added on that descriptor, so no folder is listed or looked up a second time. When that walk
// ends (`feedEnded`), the stream adds the roots the feed did not reach; a feed cut short (or never
// given out) makes the stream walk its roots itself, adding the watches missing below them. Events of
// the folders fed meanwhile are reported as usual. The feed may be called from many threads at once:
// their watches are added side by side, each folder's once.
//
// Both handlers run on the stream's own thread; the predicate runs there and, while fed, on the
// feeding threads; hand results to the main thread.
class FileEvents {
public:
    using Batch = std::function<void(const QStringList& paths)>;

    struct Options {
        QStringList roots;
        std::chrono::milliseconds latency{3000};
        // Whether a folder below a root gets a watch (false skips its whole subtree). Empty = all.
        std::function<bool(const QString& folder)> watches;
        Batch handler;                 // required
        Batch lost;                    // optional
        // At most this many watches (0: the kernel's limit, fs.inotify.max_user_watches, is the bound).
        int watchLimit = 0;
        // The time the latency window is measured by; empty: the steady clock.
        std::function<std::chrono::steady_clock::time_point()> clock;
        // The first watches come from a walk's feed; no walk of its own until `feedEnded`.
        bool awaitsFeed = false;
    };

    // Watches the open folder `fd` (`path`) for a walk that is about to list it: `name` empty for a
    // root, else the folder's name in the one fed as `parent`. Gives the `parent` of its subfolders, or
    // -1 when the folder gets no watch (refused by the predicate, unreadable, or out of watches: the
    // lost handler hears of its root), and then nothing below it does either. Thread-safe; calls
    // after the stream is gone add nothing. Given only by a stream that awaits a feed (else empty).
    using Feed = std::function<int(int fd, const QString& path, int parent, std::string_view name)>;
    Feed feed();
    // The feeding walk has ended; `whole`: it opened every folder below the roots it was given.
    // Callable from the owning thread; a no-op unless the stream awaits a feed.
    void feedEnded(bool whole);

    // Starts the stream; the initial walk that adds the watches runs on the stream's thread.
    // Gives nothing when inotify cannot be opened or no handler is given.
    static std::unique_ptr<FileEvents> create(Options options);

    ~FileEvents();   // stops the thread and closes every watch

    FileEvents(const FileEvents&) = delete;
    FileEvents& operator=(const FileEvents&) = delete;

    const QStringList& roots() const;
    // Whether the initial walk has added its watches.
    bool isReady() const;
    // Number of folders watched right now.
    int watchCount() const;

    struct Private;

private:
    explicit FileEvents(std::unique_ptr<Private> d);
    std::unique_ptr<Private> d;
};

} // namespace qm
