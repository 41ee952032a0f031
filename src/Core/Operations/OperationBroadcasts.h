#pragma once

// The names of the notifications the file-operation queue posts on the shared NotificationCenter,
// always on the main thread:
//   fileOperationsChangedPaths  a job that started has been recorded   "paths": QStringList
//   trashMayHaveChanged         a job that touched a Trash was recorded "folders": QStringList
//   pathsRelocated              a batch of moves and renames was applied "relocation": PathRelocation
// For one job the relocation always comes before its changed paths.

#include <QString>

namespace qm {

struct OperationBroadcasts {
    static QString fileOperationsChangedPaths();
    static QString trashMayHaveChanged();
    static QString pathsRelocated();
};

} // namespace qm
