/*
 * Turns a MIME type or a file name into an icon of the desktop's theme and paints it. Both setters
 * end in resolve(), which picks the type, looks the icon up through iconFor(), keeps it with the
 * name it was found under, and asks for a repaint. paint() uses only that stored icon, so the
 * theme is not searched by name on each frame. Theme set-up happens once, before the first lookup.
 */
#include "Theme/FileTypeIcon.h"

#include <QMimeDatabase>
#include <QPainter>
#include <QQuickWindow>
#include <QStandardPaths>

namespace qm {

namespace {
void ensureTheme()
{
    // The static's initializer runs once per process, however often iconFor() calls this.
    static const bool done = [] {
        // Platforms without a desktop theme plug-in (offscreen, minimal) search only the resources:
        // add the XDG icon folders.
        QStringList paths = QIcon::themeSearchPaths();
        const QStringList xdg = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                                          QStandardPaths::LocateDirectory);
        for (const QString& dir : xdg)
            if (!paths.contains(dir))
                paths << dir;
        // The XDG folders go after the paths already known, so those keep their priority.
        QIcon::setThemeSearchPaths(paths);
        if (QIcon::themeName().isEmpty() || QIcon::themeName() == u"hicolor")
            QIcon::setThemeName(QStringLiteral("Adwaita"));
        QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
        return true;
    }();
    Q_UNUSED(done);
}
} // namespace

FileTypeIcon::FileTypeIcon(QQuickItem* parent)
    : PaintedImageItem(parent)
{
    setAntialiasing(true);
}

QString FileTypeIcon::contentTypeOfName(const QString& fileName)
{
    static QMimeDatabase db;
    // Goes by the name alone and reads no file, so the file need not exist. An unknown extension
    // gives "application/octet-stream".
    return db.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension).name();
}

QIcon FileTypeIcon::iconFor(const QString& contentType, QString* foundName)
{
    ensureTheme();
    static QMimeDatabase db;
    const QMimeType type = db.mimeTypeForName(contentType);
    QStringList names;
    // Names go from exact to general: "image/png" tries "image-png", then "image-x-generic", then
    // the two fallbacks. An unknown type has only the fallbacks.
    if (type.isValid())
        names << type.iconName() << type.genericIconName();
    names << QStringLiteral("text-x-generic") << QStringLiteral("application-x-generic");
    for (const QString& name : std::as_const(names)) {
        if (name.isEmpty() || !QIcon::hasThemeIcon(name))
            continue;
        if (foundName)
            *foundName = name;
        return QIcon::fromTheme(name);
    }
    // Cleared so that the caller does not keep the name of an earlier icon.
    if (foundName)
        foundName->clear();
    return {};
}

void FileTypeIcon::setContentType(const QString& v)
{
    if (m_contentType == v)
        return;
    m_contentType = v;
    resolve();
}

void FileTypeIcon::setFileName(const QString& v)
{
    if (m_fileName == v)
        return;
    m_fileName = v;
    resolve();
}

void FileTypeIcon::resolve()
{
    // A content type wins over the file name, so a new file name changes nothing while one is set,
    // though iconChanged is still emitted.
    const QString type = !m_contentType.isEmpty() ? m_contentType : contentTypeOfName(m_fileName);
    m_icon = iconFor(type, &m_iconName);
    Q_EMIT iconChanged();
    update();
}

void FileTypeIcon::paint(QPainter* painter)
{
    if (m_icon.isNull())
        return;
    const QSize side{int(width()), int(height())};
    const double scale = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QPixmap pixmap = m_icon.pixmap(side, scale);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // The icon may come smaller than asked for, so the whole pixmap, measured in its own pixels,
    // is stretched over the item.
    painter->drawPixmap(QRectF(0, 0, width(), height()), pixmap, QRectF(pixmap.rect()));
}

} // namespace qm

#include "moc_FileTypeIcon.cpp"
