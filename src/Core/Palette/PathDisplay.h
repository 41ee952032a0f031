#pragma once

// The short label of a folder path that the palette's file hits show under their names: "Home" for
// the home folder and in place of its prefix, a removable drive's mount prefix (/media/<user>/ or
// /run/media/<user>/) dropped so the drive's name comes first, at most four parts (an ellipsis and the
// last three when deeper), joined with " ▸ "; no parts at all gives "/". A pure function, any thread.

#include <QString>

namespace qm {

struct PathDisplay {
    // `home` and `user` default to the process's home folder and login name.
    static QString breadcrumb(const QString& folder, const QString& home = {}, const QString& user = {});
};

} // namespace qm
