#pragma once

// The stored last folder ("QVR.lastFolder" in the user defaults) follows moves and renames made
// through the queue, so that the next launch reopens the folder where it now is. Registered with
// PathRelocation as one of the "other" stores; main thread.

#include <QObject>

namespace qm {

class PathRelocation;

class LastFolderRelocation {
public:
    // Registers the store for as long as `context` lives.
    static void install(QObject* context);
    static void relocate(const PathRelocation& relocation);
};

} // namespace qm
