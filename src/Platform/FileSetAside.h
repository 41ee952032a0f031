#pragma once

// Moving a file that can no longer be decoded out of the way, within its folder, so that the store
// owning it can start empty without ever overwriting it. Nothing here deletes anything, and nothing
// is moved within a top folder of the program's that cannot be used (OwnFolder::topFolderProblem).

#include <QDateTime>
#include <QString>

namespace qm {

class FileSetAside {
public:
    // The name a file called `fileName` gets when set aside at `seconds` since 1970, for candidate
    // `attempt` (0 for the first, 1..99 for the next): "<stem>.unreadable-<seconds>[-<attempt>][.<ext>]",
    // where only the last extension is split off.
    static QString candidateName(const QString& fileName, qint64 seconds, int attempt);

    // Moves the file at `path` to the first free candidate name in its folder and returns the new
    // path, or an empty string when nothing was moved (the move failed, or all 100 names for that
    // second are taken). An existing item is never replaced.
    static QString setAside(const QString& path, const QDateTime& now = QDateTime::currentDateTimeUtc());

    static constexpr int maxAttempts = 100;
};

} // namespace qm
