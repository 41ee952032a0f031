/*
 * Matches the presenter's queued ids against the requests still held to find the sheet to show,
 * and works out which request a dismissal clears. It works on copies: the caller compares the
 * requests before and after and tells their owners.
 */
#include "RootSheet.h"

#include <QUrl>

namespace qm {

std::optional<RootSheet> RootSheet::of(const QString& requestId, const Requests& r)
{
    if (requestId == kindName(Kind::preview) && r.previewPath)
        return RootSheet{Kind::preview, QStringLiteral("preview:") + QUrl::fromLocalFile(*r.previewPath).toString(),
                         {*r.previewPath}};
    if (requestId == kindName(Kind::rename) && r.renameTargets && !r.renameTargets->isEmpty())
        return RootSheet{Kind::rename, QStringLiteral("rename"), *r.renameTargets};
    if (requestId == kindName(Kind::extract) && r.extractArchive)
        return RootSheet{Kind::extract, QStringLiteral("extract:") + *r.extractArchive, {*r.extractArchive}};
    if (requestId == kindName(Kind::copyQueue) && r.copyQueuePicking)
        return RootSheet{Kind::copyQueue, QStringLiteral("copyQueue"), {}};
    return std::nullopt;
}

std::optional<RootSheet> RootSheet::active(const Requests& requests, const QStringList& queued)
{
    // An id whose request is not held is passed over and the search goes on: with "preview" then
    // "rename" queued but no preview path, the rename sheet is chosen.
    for (const QString& id : queued)
        if (auto sheet = of(id, requests))
            return sheet;
    return std::nullopt;
}

RootSheet::Requests RootSheet::dismissed(const Requests& requests, const QStringList& queued, const QString& id)
{
    Requests r = requests;
    const std::optional<RootSheet> shown = active(requests, queued);
    // A late dismissal of "extract:/a.zip" must not clear the request once "extract:/b.zip" is
    // shown.
    if (!shown || shown->id != id)
        return r;
    switch (shown->kind) {
    case Kind::preview: r.previewPath.reset(); break;
    case Kind::rename: r.renameTargets.reset(); break;
    case Kind::extract: r.extractArchive.reset(); break;
    case Kind::copyQueue: r.copyQueuePicking = false; break;
    }
    return r;
}

QString RootSheet::kindName(Kind kind)
{
    switch (kind) {
    case Kind::rename: return QStringLiteral("rename");
    case Kind::preview: return QStringLiteral("preview");
    case Kind::extract: return QStringLiteral("extract");
    case Kind::copyQueue: return QStringLiteral("copyQueue");
    }
    return {};
}

} // namespace qm
