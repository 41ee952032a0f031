/*
 * Both forms of deliver() meet in the URL one, which filters, widens and then calls the receiver
 * synchronously. The copy modifier travels beside that call in a file-level variable, so a
 * receiver that needs it must read it before returning.
 */
#include "Core/Browser/DropCollector.h"

#include "Platform/FilePasteboard.h"
#include "Platform/NativePath.h"

#include <QMimeData>

namespace qm {

namespace {
std::optional<bool> delivering;
}

std::optional<bool> DropCollector::deliveringCopyModifier() { return delivering; }

int DropCollector::deliver(const QList<QUrl>& urls, bool copyModifier,
                           const std::function<QStringList(const QStringList&)>& expand,
                           const std::function<void(const QStringList&)>& receiver)
{
    QStringList paths = FilePasteboard::localPaths(urls);
    if (expand)
        paths = expand(paths);
    if (paths.isEmpty() || !receiver)
        return 0;
    // The previous value is put back afterwards, so a delivery started from inside a receiver does
    // not erase the outer one's modifier.
    const std::optional<bool> outer = std::exchange(delivering, copyModifier);
    receiver(paths);
    delivering = outer;
    return int(paths.size());
}

int DropCollector::deliver(const QMimeData* data, bool copyModifier,
                           const std::function<QStringList(const QStringList&)>& expand,
                           const std::function<void(const QStringList&)>& receiver)
{
    if (!data)
        return 0;
    // Turned back into URLs so that both forms share one filter and one expansion.
    QList<QUrl> urls;
    for (const QString& path : FilePasteboard::parse(data).paths)
        urls.append(NativePath::fileUrl(path));
    return deliver(urls, copyModifier, expand, receiver);
}

} // namespace qm
