#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace qm {

// What a drop of files onto a folder becomes: a copy job and a move job for the file-operation
// queue. A folder dropped onto itself or into its own subfolder is left out; with the copy
// modifier held every other item is copied; an item on another file system than the folder (the
// folder's target when it is a link), or whose file system cannot be read, is copied; an item already in the folder is left out; the rest is moved.
// Pure apart from the file-system reads it is given; any thread.
struct DropPlan {
    QStringList copy;
    QStringList move;

    bool isEmpty() const { return copy.isEmpty() && move.isEmpty(); }
    bool operator==(const DropPlan&) const = default;

    // The device a path lies on (st_dev of the entry itself, links not followed); none when unreadable.
    using DeviceOf = std::function<std::optional<quint64>(const QString& path)>;
    static std::optional<quint64> deviceOf(const QString& path);

    static DropPlan make(const QStringList& paths, const QString& folder, bool copyForced,
                         const DeviceOf& device = &DropPlan::deviceOf);

    // The items of a paste by moving that are not already in `folder`, in order.
    static QStringList notAlreadyIn(const QStringList& paths, const QString& folder);

    // `path` standardised with symbolic links resolved (a missing path is only made clean).
    static QString resolvedPath(const QString& path);
    static QString resolvedParent(const QString& path);
};

} // namespace qm
