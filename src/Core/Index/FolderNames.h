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

} // namespace qm
