#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

namespace qm {

// What makes running git in a repository from anywhere harmless. A repository's own configuration
// and attribute files can name programs git would start (clean and smudge filters, included
// configuration, diff converters, password prompts), so `problem` refuses a repository whose files
// mention such things, whatever form git accepts them in (`[filter "x"]` and `[filter.x]` alike);
// `leadingOptions` switch off hooks, pagers, the editor, external diffs, signing, credential and SSH
// helpers and file-system monitors for every command; `environment` passes on only an allow-list of
// variables and switches the user's and the system's git configuration off. Without the
// configuration a filter named in an attributes file has no program to run.
// Pure functions of the files and values given; any thread. A file that cannot be read refuses.
namespace GitSafety {

// The reason the repository at `root` (its top folder) must not be touched, or nothing. The reason
// is for tests and logs; callers only ask whether there is one.
std::optional<QString> problem(const QString& root);

// The child's environment: PATH (a plain default when absent), HOME, TMPDIR, USER, LOGNAME and
// LANG when present, then the forced git values. Nothing else of `from` passes.
QProcessEnvironment environment(const QProcessEnvironment& from);

// The 32 arguments every git command starts with.
QStringList leadingOptions();

// Files larger than this are refused unread.
inline constexpr qint64 maxFileBytes = 1'000'000;

} // namespace GitSafety
} // namespace qm
