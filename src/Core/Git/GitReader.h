#pragma once

#include "GitSnapshotCache.h"
#include "Platform/CancelToken.h"

#include <QDeadlineTimer>
#include <QProcessEnvironment>
#include <QStringList>

#include <optional>

namespace qm {

// One read of the git state of a browsed folder, start to end, on the calling (background) thread:
// find the working copy's top folder, answer from the cache when it is fresh, refuse a repository
// the safety check does not pass, else run, pinned to the checked repository, `rev-parse --abbrev-ref HEAD` and
// `status --porcelain -z` with the hardened options and environment and parse the status.
// git runs in a process group of its own with stdin from /dev/null and stderr discarded; at the
// deadline or on cancellation the whole group is killed, so a helper git left behind cannot hold
// the read. A failed command gives nothing; a cancelled read gives nothing and caches nothing.
namespace GitReader {

// Where git is looked for, in order (never a PATH search).
QStringList executableCandidates();
// The first candidate that is an executable file, or nothing.
std::optional<QString> findExecutable(const QStringList& candidates = executableCandidates());

// The folders a working copy may be found in: the home folder and the removable-media mount roots.
QStringList allowedRoots();

// The top folder of the working copy holding `folder` (symbolic links resolved): the nearest folder,
// walking up, that holds a ".git" folder or file, while inside one of `roots` (a root itself or below
// it); nothing outside them.
std::optional<QString> repositoryRoot(const QString& folder, const QStringList& roots = allowedRoots());

// git's NUL-separated porcelain status, relative to `repository`, as absolute path -> state; the
// folders above each changed path (below the top folder) are marked modified.
QHash<QString, GitState> parse(const QByteArray& porcelain, const QString& repository);

// The number of changes a repository chip reports: every entry except the modified marks of folders
// that hold other entries.
int reportedCount(const QHash<QString, GitState>& states);

// What a command's output must be: UTF-8 text, or any bytes (names of files, configuration values).
enum class Output { text, bytes };

// Runs one command; its standard output when it exits normally with status 0 and the output is
// what `output` asks, else nothing (also when `cancel` is set or `deadline` passes first).
std::optional<QByteArray> run(const QString& executable, const QStringList& arguments, const QProcessEnvironment& env,
                              const CancelToken& cancel, QDeadlineTimer deadline, Output output = Output::text);

// How long a whole read may take.
inline constexpr int deadlineMs = 12'000;

// A whole read for `folder`; nothing outside a working copy, for a refused one, and when cancelled.
std::optional<GitSnapshot> load(const QString& folder, const QString& executable, GitSnapshotCache& cache,
                                 const CancelToken& cancel, const QStringList& roots = allowedRoots());

} // namespace GitReader
} // namespace qm
