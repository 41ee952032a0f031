#pragma once

#include <QString>

#include <vector>

namespace qm {

// Holds the program's own folders (settings, support) for the one copy that runs on them: an flock
// on ".running" in each, taken at start and held until the process ends. The socket of
// SingleInstance lives in the session's runtime folder, so a copy started in another session with
// another runtime folder, or on another computer sharing the home, never meets it; this lock is
// kept beside the stores, so such a copy finds it held and ends rather than write its own
// settings and stores over the running copy's. Main thread, at start.
// A folder that cannot be made or a lock file that cannot be opened (a read-only folder with no
// lock file yet) holds nothing and does not stop the start; a link, FIFO or folder in the lock
// file's place is never followed or opened for writing and holds nothing either.
class StoresLock {
public:
    enum class Result {
        Held,        // this process holds the folder (or could not lock it: see above)
        TakenByAnother,  // another running copy holds it
    };
    StoresLock() = default;
    StoresLock(const StoresLock&) = delete;
    StoresLock& operator=(const StoresLock&) = delete;
    ~StoresLock();

    // Locks `folder`, making it (private) when missing.
    Result hold(const QString& folder);
    // Lets go of every folder held (before a relaunch, so that the new copy finds them free).
    void release();
    // The message for the user when hold() answered TakenByAnother.
    static QString takenMessage(const QString& folder);

    static inline const char* const kFileName = ".running";

private:
    std::vector<int> m_fds;
};

} // namespace qm
