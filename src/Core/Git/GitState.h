#pragma once

#include <QString>

#include <optional>

namespace qm {

// The git state of one path in a working copy, as a row's badge shows it. Plain values, any thread.
enum class GitState { modified, added, deleted, renamed, untracked, conflicted };

namespace GitStates {

// "modified", "added", ... (the stored and compared form); nothing for any other text.
QString rawValue(GitState state);
std::optional<GitState> fromRawValue(const QString& text);
// What the badge's tooltip names: "modified", "staged" (added), "deleted", "renamed", "untracked",
// "conflicted".
QString label(GitState state);
// The badge's letter: "M", "A", "D", "R", "?", "!".
QString letter(GitState state);
// The badge's colour as 0xRRGGBB.
int color(GitState state);

} // namespace GitStates
} // namespace qm
