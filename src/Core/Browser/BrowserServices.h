#pragma once

#include "Core/Browser/PlaceCatalog.h"
#include "Models/FileItem.h"
#include "Platform/CancelToken.h"
#include "Platform/VolumeEject.h"

#include <QList>
#include <QPair>
#include <QStringList>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace qm {

// The rows of the file list on screen, widened by a look-ahead margin, as the list view reports them.
struct ViewportBand {
    int visibleFirst = 0;
    int visibleLast = -1;
    int first = 0;
    int last = -1;
    int direction = 0; // -1 up, +1 down, 0 before any scrolling

    bool operator==(const ViewportBand&) const = default;
};

// Calls from the browser into areas that are built elsewhere (thumbnails, git state, folder covers,
// media probes). Every slot may stay empty; the browser then skips the call. Browser::shared() fills
// them for the program; tests/App/WiringTest names any it leaves empty.
struct BrowserServices {
    // A navigation opened a new thumbnail scope for `folder`: advance the scope, sweep cold
    // entries and watch the folder.
    std::function<void(const QString& folder)> openThumbnailScope;
    // Prepare thumbnails of `rows` at `sides`, drawing at most `draw`, starting nothing after
    // `deadlineMs` (negative: none); call `done` on the main thread when finished.
    std::function<void(const QList<FileItem>& rows, const QList<int>& sides, int draw, int deadlineMs,
                       std::function<void()> done)>
        warmThumbnails;
    // Whether thumbnails of this folder may be kept on disk (internal, local volume).
    std::function<bool(const QString& folder)> mayPersistThumbnails;
    // Re-read the git state of the repository holding `folder`.
    std::function<void(const QString& folder, bool force)> refreshGitStatus;
    // Choose folder-cover pictures among a finished listing.
    std::function<void(const QList<FileItem>& records)> warmCovers;
    // The list viewport's band changed (the browser's own probes and warm-up follow it first).
    std::function<void(const ViewportBand& band)> viewportChanged;

    // Starts a thumbnail warm-up of `rows` at `sides`, rendering at most `draw` of them; the
    // returned token cancels it. Empty: no warm-up.
    std::function<CancelToken(const QList<FileItem>& rows, const QList<int>& sides, int draw)> startWarm;
    // The media facts of one audio or video file; `done` runs on the main thread (none: not media).
    std::function<void(const QString& path, FileKind kind, bool detectBPM,
                       std::function<void(std::optional<MediaInfo>)> done)>
        probeMedia;
    // A fresh tempo analysis (blocking, called off the main thread): bpm and confidence, or none.
    std::function<std::optional<QPair<double, double>>(const QString& path)> analyzeTempo;

    // The collection store: members of a collection (none when it does not exist), and the changes
    // the window makes to it. Empty members reach the shared CollectionStore.
    struct Collections {
        std::function<std::optional<QStringList>(const QString& id)> paths;
        std::function<void(const QStringList& paths, const QString& id)> add;
        std::function<void(const QString& path, const QString& id)> remove;
        std::function<void(const QStringList& listed, const QString& id)> keepOnly;
    };
    Collections collections;

    // Places: the system's folders and volumes (empty members read the real system), and the
    // eject of a device (blocking, called off the main thread; empty: VolumeEject::eject).
    PlaceCatalog::Sources places;
    std::function<VolumeEject::Outcome(const QString& mountPoint)> eject;
    // Whether the mount table should be watched for devices coming and going.
    bool watchMounts = true;
    // Whether the shown folder is watched for changes other programs make to its entries. The first
    // change re-lists it at once; later ones are gathered and re-list it at most once per spacing.
    bool watchShownFolder = true;
    std::chrono::milliseconds folderChangeSpacing{1000};
};

} // namespace qm
