#pragma once

#include "Models/FileItem.h"

#include <QList>
#include <QString>

#include <functional>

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
// media probes). Every slot may stay empty; the browser then skips the call.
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
    // Media probes and thumbnail warm-up of the opened folder, and their reset at navigation.
    std::function<void(const QList<FileItem>& rows)> warmOpening;
    std::function<void()> cancelWarmUps;
    // The list viewport's band changed (probes and warm-up follow it).
    std::function<void(const ViewportBand& band)> viewportChanged;
    // The favourites and collection listings of the places and collections areas.
    std::function<void()> loadFavorites;
    std::function<void(const QString& collectionId)> showCollection;
};

} // namespace qm
