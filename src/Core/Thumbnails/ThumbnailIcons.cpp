// ThumbnailCache, continued: file icons by content type or per file, held in a table of their own.

#include "Core/Thumbnails/FileIcons.h"
#include "Core/Thumbnails/ThumbnailCache.h"

#include <cmath>

namespace qm {

namespace {

// The extension of the last path component, lower-cased; empty for "Makefile" and ".profile".
QString extensionOf(const QString& path)
{
    // Without a slash lastIndexOf gives -1, so the whole text is taken as the name.
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.mid(dot + 1).toLower() : QString();
}

// Only the whole part counts, so 32.0 and 32.9 share a key. A side that is not finite becomes 0,
// as converting it to an integer is undefined.
qint64 iconSide(double side)
{
    return std::isfinite(side) ? qint64(std::trunc(side)) : 0;
}

} // namespace

// Files of one type share an entry such as "type:pdf#32". A request per file, or a name without an
// extension, gets its own, such as "path:/a/b#32".
QString ThumbnailCache::iconKey(const QString& path, double side, bool perFile)
{
    const QString extension = extensionOf(path);
    const QString suffix = QLatin1Char('#') + QString::number(iconSide(side));
    if (!perFile && !extension.isEmpty())
        return QLatin1String("type:") + extension + suffix;
    return QLatin1String("path:") + path + suffix;
}

Artwork ThumbnailCache::icon(const QString& path, double side, bool perFile)
{
    const QString key = iconKey(path, side, perFile);
    if (const auto it = m_icons.constFind(key); it != m_icons.constEnd())
        return *it;
    const double scale = std::max(1.0, m_env.screenScale());
    // A side that is zero, negative or not finite is drawn as one point, which also keeps the
    // division below valid.
    const double points = std::isfinite(side) && side > 0 ? side : 1.0;
    // Rounded up: 33 points at a scale of 1.5 ask for 50 pixels.
    const int pixels = std::max(1, int(std::ceil(points * scale)));
    // The key's prefix decides, so what is stored under a type comes from forExtension and not
    // from a single file's icon.
    QImage image = key.startsWith(QLatin1String("type:")) ? FileIcons::forExtension(extensionOf(path), path, pixels)
                                                          : FileIcons::forFile(path, pixels);
    // Taken from the image received, not the size asked for: 64 pixels for 32 points give a ratio
    // of 2.
    image.setDevicePixelRatio(std::max(image.width(), image.height()) / points);
    if (m_icons.size() > kIconLimit)
        m_icons.clear();
    const Artwork artwork{std::move(image), true, QSizeF(points, points)};
    m_icons.insert(key, artwork);
    return artwork;
}

// Looks in the table without making an icon; on nullopt the caller can turn to icon().
std::optional<Artwork> ThumbnailCache::cachedIcon(const QString& path, double side, bool perFile) const
{
    const auto it = m_icons.constFind(iconKey(path, side, perFile));
    if (it == m_icons.constEnd())
        return std::nullopt;
    return *it;
}

bool ThumbnailCache::isPreviewable(const FileItem& item)
{
    // Checked before the kind, so a package is refused even when its kind is document.
    if (item.isPackage || item.isDirectory)
        return false;
    switch (item.kind) {
    case FileKind::image:
    case FileKind::video:
    case FileKind::audio:
    case FileKind::document:
        return true;
    default:
        return false;
    }
}

} // namespace qm
