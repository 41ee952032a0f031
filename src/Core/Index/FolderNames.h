#pragma once

// What the folder walk tells whoever follows it (the palette's name table), so that one reading of
// the disk serves both: for each folder it reads, the names it keeps with their kind and modification
// time. The walk calls the observer from its walking threads, each folder once, a folder always before
// its subfolders; the observer must be thread-safe, quick, and must not throw. The names point into
// the walk's buffer and are valid during the call only.

#include <QString>

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace qm {

struct ListedName {
    std::string_view name;   // as listed on disk (bytes, not decoded)
    bool isFolder = false;
    std::int64_t modified = 0;   // Unix seconds
};

using FolderNamesObserver = std::function<void(const QString& folder, const std::vector<ListedName>& names)>;

// Told each folder the full walk opens, before the walk lists it, with the open descriptor, so that a
// watch of the folder's changes is added without reading the disk again: a change made after this
// call is reported by the watch, one made before it is in the listing that follows. `name` is empty
// for a root (`path` names it); `parent` is what the call for the folder above it gave. Gives what
// the folder's subfolders are to be given as their `parent`; -1 when no watch was added, and then
// none is added below it. Called from the walking threads, a folder always before its subfolders;
// must be thread-safe and must not throw.
using FolderWatchFeed = std::function<int(int fd, const QString& path, int parent, std::string_view name)>;

} // namespace qm
