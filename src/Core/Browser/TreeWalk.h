#pragma once

#include "Platform/CancelToken.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace qm {

// Depth-first walk below a folder that never follows symbolic links and enters each folder (by
// device and inode) at most once, so links and bind mounts cannot make it loop. Unreadable folders
// are passed over.
namespace TreeWalk {

struct Entry {
    int dirFd;               // the open folder holding the entry
    const QByteArray& name;  // file-system name
    const QString& path;     // full path
    bool isDirectory;        // a real folder, not a link to one
};

enum class Step { next, skipChildren, stop };

// Visits every entry below `root` (the root itself is not an entry), folders before their contents.
// `includeHidden` false skips entries whose names start with a dot, neither reported nor entered.
// Cancellation is checked before every entry.
void walk(const QString& root, bool includeHidden, const CancelToken& cancel,
          const std::function<Step(const Entry&)>& visit);

} // namespace TreeWalk

} // namespace qm
