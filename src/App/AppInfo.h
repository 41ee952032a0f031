#pragma once

#include <QString>

namespace qm {

// Names that identify the application to the desktop and to its own files.
struct AppInfo {
    static QString name();          // "Quillmoor"
    static QString identifier();    // reverse-DNS identifier; prefixes the app's notification names
    static QString version();
};

} // namespace qm
