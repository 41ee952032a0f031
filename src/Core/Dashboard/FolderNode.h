#pragma once

// The measured folder tree of one volume, built from the index's folder records. A node's path is the
// record's key and its name the one its parent's record lists, shared with the records rather than
// copied. Built on any thread; a plain value.

#include "Core/Index/IndexRecords.h"

#include <QList>
#include <QString>

namespace qm {

struct FolderNode {
    QString path = QStringLiteral("/");
    QString name = QStringLiteral("/");
    int depth = 0;
    bool isMerged = false;
    qint64 directFiles = 0;
    qint64 directBytes = 0;
    qint64 files = 0;
    qint64 bytes = 0;
    QList<FolderNode> children;

    const QString& id() const { return path; }
    // This node and its children, without what lies below them.
    FolderNode top() const;

    static const FolderNode& empty();
    // Children largest first (stable); several top-level folders hang under a joining node "/".
    // A large map is read on several threads; the tree is the same either way.
    static FolderNode build(const StorageSnapshot& snapshot);
    static FolderNode build(const DirectoryRecords& directories);

    // The node of `path` in this tree, or nullptr; the pointer lives as long as this tree.
    const FolderNode* descendant(const QString& path) const;

    // Text after the last "/", or the whole path when nothing follows it.
    static QString nameOf(const QString& path);
};

} // namespace qm

Q_DECLARE_TYPEINFO(qm::FolderNode, Q_RELOCATABLE_TYPE);
