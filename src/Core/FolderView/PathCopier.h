#pragma once

// Path texts for the row menu's "Copy Path" entries, and the git working-copy root that relative
// paths are measured from. Pure file-system reads (links resolved, a walk up for ".git"); any
// thread. A path that cannot be resolved is compared as written.

#include <QString>

#include <optional>

namespace qm {

namespace PathCopier {
// The part of `path` below `base` (both with links resolved), when `path` lies inside `base`;
// otherwise, and without a base, the last path component of `path`.
QString relative(const QString& path, const std::optional<QString>& base);
// The nearest folder at or above `folder` that holds a ".git" entry (a folder, or the file of a
// linked working copy); none outside a working copy.
std::optional<QString> gitRoot(const QString& folder);
} // namespace PathCopier

} // namespace qm
