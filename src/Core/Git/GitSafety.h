#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace qm {

// What makes running git in a repository from anywhere harmless. A repository's own configuration
// (and the files it includes) and its attribute files can name programs git would start: clean and
// smudge filters, diff converters, file-system monitors, pagers, password and credential helpers.
// `problem` judges the configuration as git itself reads it (`git config --list -z --includes`,
// which starts nothing: include conditions are matched on paths, branch names and other keys) and
// refuses any key that can name a program, known or not; it also refuses every attributes file git
// would consult for the tracked paths that assigns a filter. Every command runs pinned to the
// checked git folder and working tree (`environment`), so git never walks up to another
// repository's configuration, and with `leadingOptions`, which switch hooks, pagers, the editor,
// external diffs, signing, credential and SSH helpers and file-system monitors off once more.
// Any thread. A file that cannot be read, a command that fails, anything unclear refuses.
namespace GitSafety {

// Where the working copy at `root` (its top folder) keeps its repository: the ".git" folder, or the
// folder a ".git" file names. `problem` is set when there is none or it holds no repository (an
// empty ".git" folder: git would walk past it to a folder above).
struct Location {
    QString gitDir;
    std::optional<QString> problem;
};
Location locate(const QString& root);

// Runs git with `arguments` pinned to the checked repository; its output, or nothing on failure.
using Runner = std::function<std::optional<QByteArray>(const QStringList& arguments)>;

// The reason the repository at `root`, keeping its data in `gitDir`, must not be touched, or
// nothing. The reason is for tests and logs; callers only ask whether there is one.
std::optional<QString> problem(const QString& root, const QString& gitDir, const Runner& git);

// The first key of a `git config --list -z` listing that can start a program, or nothing.
std::optional<QString> configProblem(const QByteArray& listing);

// Whether an attributes file's text assigns a filter (in a comment too: nothing is left to doubt).
bool assignsFilter(const QByteArray& text);

// The child's environment: PATH (a plain default when absent), HOME, TMPDIR, USER, LOGNAME and
// LANG when present, the forced git values, and git pinned to `gitDir` and the working tree
// `root` with no folder above `root` searched. Nothing else of `from` passes.
QProcessEnvironment environment(const QProcessEnvironment& from, const QString& root, const QString& gitDir);

// The 32 arguments every git command but the configuration listing starts with.
QStringList leadingOptions();

// Files larger than this are refused unread.
inline constexpr qint64 maxFileBytes = 1'000'000;

} // namespace GitSafety
} // namespace qm
