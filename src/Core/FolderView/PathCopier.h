#pragma once

// Path texts for the row menu's "Copy Path" entries. Pure (links resolved); any thread. A path that
// cannot be resolved is compared as written. The base folder (the working copy's root) comes from
// the git model, which finds it off the main thread.

#include <QString>

#include <optional>

namespace qm {

namespace PathCopier {
// The part of `path` below `base` (both with links resolved), when `path` lies inside `base`;
// otherwise, and without a base, the last path component of `path`.
QString relative(const QString& path, const std::optional<QString>& base);
} // namespace PathCopier

} // namespace qm
