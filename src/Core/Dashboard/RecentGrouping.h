#pragma once

// Recent files of one folder that arrived or changed close together, as the dashboard shows them.

#include "Core/Index/IndexRecords.h"
#include "Models/FileKind.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace qm {

struct RecentGroup {
    QString id;            // folder "|" whole seconds of `oldest`
    QString folder;
    QString folderLabel;
    QList<FileEntry> files;   // largest first, equal sizes by path
    qint64 count = 0;
    qint64 bytes = 0;
    Instant newest = distantPast;
    Instant oldest = distantPast;
    FileEntry representative;
    FileKind kind = FileKind::other;
    bool isFloor = false;
    bool operator==(const RecentGroup&) const = default;
};

namespace RecentGrouping {

// Groups by folder, splitting a folder's files where neighbours in time lie more than `within`
// seconds apart; most bytes first, then later newest, then id.
QList<RecentGroup> group(const QList<FileEntry>& files, double within, const QString& home,
                         const QString& mountPoint, const QHash<QString, Instant>& oldestKept);
RecentGroup make(const QString& folder, const QList<FileEntry>& run, const QString& home,
                 const QString& mountPoint, std::optional<Instant> floor);
QString label(const QString& folder, const QString& home, const QString& mountPoint);
// The folder of a path: the path without its last component.
QString folderOf(const QString& path);

} // namespace RecentGrouping

} // namespace qm
