#pragma once

#include "Core/Index/IndexRecords.h"
#include "Platform/Trash.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

#include <functional>

namespace qm {

struct TrashEmptyResult {
    int removed = 0;           // top-level items deleted
    qint64 bytesFreed = 0;     // their sizes, measured before deletion
    QStringList failures;      // one line per failure, in the order met
    bool denied = false;       // the Trash could not be listed for lack of permission
    bool operator==(const TrashEmptyResult&) const = default;
};

// A Trash measured for the confirmation question.
struct TrashContents {
    enum class Knowledge { exact, atLeast, unknown };
    qint64 items = 0;
    qint64 bytes = 0;
    Knowledge knowledge = Knowledge::unknown;
    // The items the measurement saw, by Trash folder (names in its "files/"): an emptying asked
    // about these removes these and nothing trashed since. Absent when nothing could be listed.
    std::optional<QHash<QString, QSet<QByteArray>>> seen;

    QString question(const std::function<QString(qint64)>& format) const;
    bool operator==(const TrashContents&) const = default;
};

// Deletes what lies in a Trash folder. Only the computed Trash folders of known volumes are
// accepted (exact path), they are opened without following links, and every deletion happens
// relative to the opened folders, so nothing can redirect it between the check and the delete.
class TrashEmptier {
public:
    // The Trash folders deletion accepts: the home Trash and the Trash of every mounted non-boot
    // volume in `volumes`.
    static QStringList knownTrashFolders(const QList<VolumeIdentity>& volumes, const QString& dataHome, uint uid);

    // A Trash folder opened for deletion.
    struct Opened {
        TrashFolder trash;
        TrashFolder files;     // not open when missing
        TrashFolder info;      // not open when missing
        QString path;          // the normalised Trash path
        QString topdir;        // what relative info paths are relative to
        bool missing = false;  // no Trash there (nothing to do)
        bool denied = false;   // permission refused
        QString refusal;       // not a Trash folder we may touch: why (empty when accepted)
    };
    static Opened open(const QString& trashAt, const QStringList& known);

    // Whether `path` is one of `known` and a real folder (or absent), not reached through a link.
    static bool isTrashFolder(const QString& path, const QStringList& known);

    // Deletes every item of the Trash with its info file, or only the items named in `only` (names
    // in "files/"). Blocking; any thread.
    static TrashEmptyResult empty(const QString& trashAt, const QStringList& known,
                                  const std::optional<QSet<QByteArray>>& only = std::nullopt);
    // The names in the Trash's "files/" (none when missing or refused). Blocking; any thread.
    static std::optional<QSet<QByteArray>> itemNames(const QString& trashAt);
};

} // namespace qm
