#pragma once

// The one place every view asks for a file's picture: rendered thumbnails, file icons, and two
// yes-or-no questions about a file's pictures (embedded cover art, blank preview).
//
// Tiers: memory (this object, a byte budget of decoded pixels evicted by least recent use), disk
// (ThumbnailStore, when persisting is on and the file's volume allows it), then a render through a
// ThumbnailRenderer (helper processes, ProcessThumbnailRenderer, where installed), at most
// `thumbnailConcurrency` at once (first in, first out, clamped to 1...16), each under a time limit. A failed or timed-out key answers "none" at once for the failure lifetime; two
// requests for one key share one render.
//
// Thread: the main thread only. Every call returns at once; asynchronous answers (`Done`, `Answer`) are
// delivered later on the main thread, never inside the call, and are dropped when the given context
// object is destroyed first. Nothing here reports errors: the answer is a picture or none, and none
// means there is nothing to show (views then draw the file's icon, which `icon()` always gives).
//
// Keys: a thumbnail's key is the file's content text ("path|seconds since 2001|size") and the side in
// whole points, so a changed file gets a new key. Paths may hold "|" and "#": only the last separators
// count when a path is cut back out of a key.

#include "Core/Thumbnails/Artwork.h"
#include "Models/FileItem.h"
#include "Platform/CancelToken.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace qm {

class FileEvents;
class Mailbox;
class ThumbnailRenderer;
class ThumbnailStore;
class WarmUp;

// Everything the cache reads from outside, injectable for tests. Empty members take the real
// thing: AppSettings at the moment of use, ThumbnailStore::shared(), the helper-process renderer (or
// SystemThumbnailRenderer when no helper is installed), the monotonic clock, QTimer.
struct ThumbnailEnvironment {
    std::shared_ptr<ThumbnailRenderer> renderer;
    ThumbnailStore* store = nullptr;
    std::function<double()> uptime;                    // monotonic seconds
    std::function<QDateTime()> now;                    // wall clock, for the cold sweep
    // Runs `fire` on the main thread after `seconds` (the render time limit).
    std::function<void(double seconds, std::function<void()> fire)> schedule;
    std::function<bool()> persistThumbnails;
    std::function<int()> thumbnailConcurrency;
    std::function<bool()> generatePreviews;
    std::function<double()> screenScale;               // pixels per point of the screen
    std::function<bool(const QString& path)> mayPersist;
    std::function<bool(const QString& path)> isDataless;
    double renderTimeout = 8.0;                        // seconds
    double failureLifetime = 300.0;                    // seconds of uptime
    bool watchFolders = true;                          // follow the shown folder with FileEvents
    bool observeFileOperations = true;                 // follow ".fileOperationsChangedPaths"
};

class ThumbnailCache : public QObject {
    Q_OBJECT
public:
    // One thumbnail: the content text and the side in points, truncated toward zero.
    struct Key {
        QString content;
        qint64 side = 0;

        bool operator==(const Key&) const = default;
        // From a listed record, without touching the disk.
        static Key make(const FileItem& item, double side);
        static Key make(const QString& content, double side);
    };

    using Done = std::function<void(std::optional<Artwork>)>;
    using Answer = std::function<void(bool)>;

    using Environment = ThumbnailEnvironment;

    // Memory budget: eviction starts above kBudget and stops at or below kLowMark.
    static constexpr qint64 kBudget = 96ll * 1024 * 1024;
    static constexpr qint64 kLowMark = 72ll * 1024 * 1024;
    static constexpr qint64 kMinimumCost = 4096;
    static constexpr double kColdAge = 20.0;               // seconds, for sweepCold()
    static constexpr int kIconLimit = 800;
    static constexpr int kMemoLimit = 4000;
    static constexpr double kBlankSpread = 12.0;
    static constexpr double kArtworkSide = 74;             // points, the side a cover is judged at

    explicit ThumbnailCache(Environment environment = {}, QObject* parent = nullptr);
    ~ThumbnailCache() override;

    // The process's cache, made on first use on the main thread.
    static ThumbnailCache& shared();

    // ---- keys (any thread)
    // Content text read from the file (stats it; 0.0 and 0 when it cannot be read).
    static QString contentKey(const QString& path);
    // Content text of a path, a modification date and a size.
    static QString contentText(const QString& path, const QDateTime& modified, qint64 size);
    // Shortest text that reads back as the same double, always with a fraction ("86.5", "-1.0", "1e-05").
    static QString formatSeconds(double seconds);
    // "path#side" for the latest-stored table.
    static QString pathKey(const QString& path, double side);
    // The path part of a content text: everything before the second-to-last "|".
    static QString pathOfContent(const QString& content);
    // Bytes charged for a picture: max(4096, width × height × 4).
    static qint64 cost(const QImage& image);

    // ---- memory tier
    // Memory lookup; a hit counts as a use.
    std::optional<Artwork> peek(const Key& key);
    // The newest thumbnail stored for this file and side, from memory only.
    std::optional<Artwork> cachedPreview(const QString& path, double side);
    // Keeps the first artwork stored under a key; evicts above the budget; hands it to the disk tier
    // when `toDisk`, persisting is on and the file's volume allows it.
    void store(const Artwork& artwork, const Key& key, const QString& path, double side, bool toDisk);
    // A new folder (or none for a collection) is shown: next scope, cold sweep, watch the folder.
    void enterScope(const std::optional<QString>& folder);
    void sweepCold();
    void purgeToCurrentFolder();
    // Drops everything held for these exact paths: thumbnails, latest keys, per-file icons, memos,
    // failures, and (when persisting) their disk files. Type icons stay.
    void forget(const QStringList& paths);
    void watch(const std::optional<QString>& folder);
    // Paths reported changed by the watcher: files whose content text changed are forgotten.
    void changed(const QStringList& paths);
    // Empties the disk tier in the background; memory is untouched.
    void emptyDisk();

    // ---- rendering pipeline
    // memory -> failure memory -> join a render in flight -> disk -> render (slots, time limit) -> store.
    void preview(const QString& path, double side, QObject* context, Done done);
    void preview(const FileItem& item, double side, QObject* context, Done done);
    void preview(const QString& path, const Key& key, double side, QObject* context, Done done);
    // The disk tier alone (never renders); a hit is stored in memory.
    void fromDisk(const QString& path, const Key& key, double side, QObject* context, Done done);
    // A cloud placeholder whose data is not here. Linux file systems have no such flag: false.
    static bool isDataless(const QString& path);

    // ---- icons and warm-up
    // The file's icon from the desktop icon theme by content type ("type:ext#side"), or of the file
    // itself ("path:...#side") when `perFile` or the name has no extension. Never fails, never waits.
    Artwork icon(const QString& path, double side, bool perFile);
    std::optional<Artwork> cachedIcon(const QString& path, double side, bool perFile) const;
    static QString iconKey(const QString& path, double side, bool perFile);
    // Images, videos, audio and documents that are neither folders nor packages.
    static bool isPreviewable(const FileItem& item);
    // Memory or disk only; never renders.
    void remembered(const FileItem& item, double side, QObject* context, Done done);
    // Warm-up of a listing: marks held thumbnails, loads stored ones, renders missing ones for the
    // first `draw` previewable items with at most max(concurrency, 2) / 2 renders at once. `deadline`
    // (on the uptime clock) stops the scan only. Cancel the returned token to stop; `done` runs on the
    // main thread when the warm-up is over, cancelled or not.
    CancelToken warm(const QList<FileItem>& items, const QList<double>& sides, int draw,
                     std::optional<double> deadline, std::function<void()> done = {});
    // The browser's call: `deadlineMs` from now (negative: none).
    CancelToken warmListing(const QList<FileItem>& items, const QList<int>& sides, int draw, int deadlineMs,
                            std::function<void()> done = {});

    // ---- content tests
    // Whether the file's thumbnail renders (for audio: whether it carries cover art). The renderer
    // decodes, so in the program untrusted media is only ever decoded in the helper process.
    void hasEmbeddedArtwork(const QString& path, QObject* context, Answer answer);
    void previewHasContent(const QString& path, double side, QObject* context, Answer answer);
    // Population standard deviation of BT.601 luma (transparent counts as white) on a grid of at most
    // 256 × 256; none below 2 × 2 pixels.
    static std::optional<double> brightnessSpread(const QImage& image);

    // ---- state, for the settings pane and tests
    qint64 bytes() const { return m_bytes; }
    int entryCount() const { return int(m_entries.size()); }
    qint64 scope() const { return m_scope; }
    int activeRenders() const { return m_active; }
    int iconCount() const { return int(m_icons.size()); }
    int memoCount() const { return int(m_artworkFlags.size() + m_contentFlags.size()); }
    bool holds(const Key& key) const { return m_entries.contains(key); }
    bool isFailed(const Key& key) const;
    std::optional<QString> watchedPath() const { return m_watchedPath; }
    ThumbnailStore& diskStore() const { return *m_store; }
    const Environment& environment() const { return m_env; }

private:
    friend class WarmUp;
    struct Entry {
        Artwork artwork;
        qint64 cost = 0;
        qint64 scope = 0;
        quint64 tick = 0;
        QDateTime seen;
    };
    struct Render;

    void evictIfNeeded();
    void pruneLatest();
    void markUsed(Entry& entry);
    void recordFailure(const Key& key);
    // Failure memory consulted at one moment: true while the key failed recently; an expired record goes.
    bool failedRecently(const Key& key);
    void forgetFailures(const QSet<QString>& paths);
    // The pipeline behind preview() and fromDisk(); `next` runs on the main thread, perhaps at once.
    void lookup(const QString& path, const Key& key, double side, Done next);
    void diskLookup(const QString& path, const Key& key, double side, Done next);
    void startRender(const QString& path, const Key& key, double side, Done next);
    void settle(const Key& key, const std::shared_ptr<Render>& render, std::optional<Artwork> artwork, bool timedOut);
    void acquireSlot(std::function<void()> granted);
    void releaseSlot();
    int slotLimit() const;
    void deliver(QObject* context, Done done, std::optional<Artwork> artwork);
    void deliverAnswer(QObject* context, Answer answer, bool value);
    void rememberFlag(QHash<QString, bool>& table, const QString& key, bool value);

    Environment m_env;
    ThumbnailStore* m_store = nullptr;
    std::shared_ptr<Mailbox> m_mailbox;

    QHash<Key, std::shared_ptr<Entry>> m_entries;
    QHash<QString, Key> m_latest;
    QHash<QString, QSet<Key>> m_keysByPath;
    qint64 m_bytes = 0;
    quint64 m_tick = 0;
    qint64 m_scope = 0;
    QHash<QString, Artwork> m_icons;
    QHash<QString, bool> m_artworkFlags;
    QHash<Key, bool> m_contentFlags;
    int m_active = 0;
    std::deque<std::function<void()>> m_waiting;
    QHash<Key, std::shared_ptr<Render>> m_pending;
    QHash<Key, double> m_failures;
    std::unique_ptr<FileEvents> m_watcher;
    std::optional<QString> m_watchedPath;
    int m_operationsObserver = 0;
};

size_t qHash(const ThumbnailCache::Key& key, size_t seed = 0);

} // namespace qm
