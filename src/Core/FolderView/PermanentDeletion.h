#pragma once

// Shift+Delete, and Delete in a Trash folder: deletes files for good after the user agreed, when
// no other area offers its own deletion. The question names the item (or counts the items) and
// says that it cannot be undone. The deletion runs on a pool thread; a folder goes with its
// contents, and a symbolic link is removed itself, never followed. An item of a Trash folder goes
// with its ".trashinfo" (see Trash::erase). The paths that could not be deleted come back on the
// main thread, through a Mailbox, so a requester that has gone away receives nothing.
//
// Failures: a path that cannot be removed (permissions, gone already) is reported in `failed`;
// the rest are still deleted.

#include "Core/FolderView/FolderViewServices.h"

#include <QObject>
#include <QStringList>

#include <functional>

namespace qm {

class PermanentDeletion : public QObject {
    Q_OBJECT

public:
    // "Delete “notes.txt” permanently?" / "Delete 3 items permanently?", "You can’t undo this action.",
    // "Delete".
    static Confirmation question(const QStringList& paths);

    // Starts deleting `paths`; `done` runs on this object's thread with the paths that remain.
    void run(const QStringList& paths, std::function<void(const QStringList& failed)> done);
    // Synchronous form, for the pool thread and for tests.
    static QStringList remove(const QStringList& paths);

    explicit PermanentDeletion(QObject* parent = nullptr);
    ~PermanentDeletion() override;

private:
    std::shared_ptr<class Mailbox> m_mailbox;
};

} // namespace qm
