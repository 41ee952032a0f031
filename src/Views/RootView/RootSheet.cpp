#include "RootSheet.h"

#include <QUrl>

namespace qm {

std::optional<RootSheet> RootSheet::active(const Requests& r)
{
    if (r.previewPath)
        return RootSheet{Kind::preview, QStringLiteral("preview:") + QUrl::fromLocalFile(*r.previewPath).toString(),
                         {*r.previewPath}};
    if (r.renameTargets && !r.renameTargets->isEmpty())
        return RootSheet{Kind::rename, QStringLiteral("rename"), *r.renameTargets};
    if (r.extractArchive)
        return RootSheet{Kind::extract, QStringLiteral("extract:") + *r.extractArchive, {*r.extractArchive}};
    if (r.copyQueuePicking)
        return RootSheet{Kind::copyQueue, QStringLiteral("copyQueue"), {}};
    return std::nullopt;
}

RootSheet::Requests RootSheet::dismissed(const Requests& requests, const QString& id)
{
    Requests r = requests;
    const std::optional<RootSheet> shown = active(requests);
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
