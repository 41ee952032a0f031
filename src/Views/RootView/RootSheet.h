#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace qm {

// The one sheet the main window shows: the first of the window presenter's queued requests (head
// first) that names a sheet of the root view ("preview", "rename", "extract", "copyQueue") and whose
// owner still holds its request (an empty rename list asks for nothing). The priority is the
// presenter's catalogue's alone. A plain value made on the main thread.
//
// `id` decides what counts as the same sheet: every rename request is one sheet ("rename"), a
// preview or an extraction is another sheet for another file.
struct RootSheet {
    enum class Kind { rename, preview, extract, copyQueue };

    // The pending requests, as their owners hold them.
    struct Requests {
        std::optional<QString> previewPath;          // the browser's previewItem (its address)
        std::optional<QStringList> renameTargets;    // the browser's renameTargets
        std::optional<QString> extractArchive;       // the archive service's picking (its archive)
        bool copyQueuePicking = false;               // the copy queue's isPicking
        bool operator==(const Requests&) const = default;
    };

    Kind kind = Kind::preview;
    QString id;
    QStringList paths;   // the rename targets, the previewed file or the archive; empty for the copy queue

    // The sheet of the presenter's request `requestId`, none for another id or a request not held.
    static std::optional<RootSheet> of(const QString& requestId, const Requests& requests);
    // The sheet shown for the presenter's `queued` ids (head first).
    static std::optional<RootSheet> active(const Requests& requests, const QStringList& queued);
    // The requests once the sheet `id` was dismissed: only that sheet's own request is cleared,
    // so whatever waited behind it is shown next. An id that is no longer shown clears nothing.
    static Requests dismissed(const Requests& requests, const QStringList& queued, const QString& id);

    static QString kindName(Kind kind);   // "rename", "preview", "extract", "copyQueue"
    bool operator==(const RootSheet&) const = default;
};

} // namespace qm
