#pragma once

#include "Models/FileItem.h"
#include "Platform/CancelToken.h"

#include <QList>
#include <QString>

#include <optional>

namespace qm {

// The role of one member of a media family.
enum class MediaRole { original, proxy, exportFile, still, sidecar, other };

struct MediaRelative {
    FileItem item;
    MediaRole role = MediaRole::other;
};

// Finds, among the items of one folder, the files that belong to the same piece of media as a
// given file: the original video, smaller proxies, exports, stills, sidecar files (subtitles, edit
// lists, colour tables) and other versions. Names, extensions, kinds and sizes only: it opens no
// file. Pure functions, any thread (callers run them off the main thread); linear in the folder.
namespace MediaFamilyAnalyzer {

// The family of `item` in `items` (normally the folder's items, `item` among them), ordered by role
// (original, proxy, export, still, sidecar, other), then by size, largest first; empty when there
// is no family.
QList<MediaRelative> relatives(const FileItem& item, const QList<FileItem>& items);
// The same, stopping (empty) once `cancel` is set: the details panel drops a search for a file that
// is no longer shown.
QList<MediaRelative> relatives(const FileItem& item, const QList<FileItem>& items, const CancelToken& cancel);
// How much smaller the proxy is than the original ("The proxy is 75% smaller than the original.");
// none without both, or when the proxy is not smaller.
std::optional<QString> proxyNote(const QList<MediaRelative>& relatives);

QString label(MediaRole role);
QString rawValue(MediaRole role);
std::optional<MediaRole> roleFromRaw(const QString& raw);

// The steps, for tests.
QStringList words(const QString& name);
QString stem(const QString& name);

} // namespace MediaFamilyAnalyzer
} // namespace qm
