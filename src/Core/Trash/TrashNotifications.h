#pragma once

#include <QString>

namespace qm {

// Names of the notifications a Trash change travels as. They start with the application
// identifier (the same text as AppInfo::identifier(), which Core cannot reach).
struct TrashNotifications {
    static QString applicationIdentifier();
    // Some Trash may have changed; user info "folders" (list of paths) when a job posts it.
    static QString trashMayHaveChanged();
    // Paths whose contents changed; user info "paths" (list of paths).
    static QString fileOperationsChangedPaths();

    // Posts both, as emptying a Trash does: the Trash change without user info, then the changed
    // paths with the Trash folder and its parent.
    static void postEmptied(const QString& trashPath);
};

} // namespace qm
