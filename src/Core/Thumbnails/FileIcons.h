#pragma once

// Pictures of file types from the desktop icon theme: the content type's icon name, then its generic
// icon name, then a generic document, with Adwaita as the installed fallback theme. A desktop entry's
// own Icon= is honoured for per-file icons. Main thread (QIcon); never fails: without a theme or a GUI
// application a plain drawn page stands in.

#include <QImage>
#include <QString>

namespace qm {

class FileIcons {
public:
    // The icon of the content type of files named with `extension` (lower case, no dot).
    static QImage forExtension(const QString& extension, const QString& pathForFallback, int pixels);
    // The icon of this very file (its content type, or a desktop entry's own icon).
    static QImage forFile(const QString& path, int pixels);
    // Whether a theme icon was found for the content type name (tests and diagnostics).
    static QString themeIconName(const QString& contentType);
};

} // namespace qm
