/*
 * Finds a picture for a file or an extension and returns it as an image sized for the requested
 * square. A lookup settles on a theme icon through the MIME database, render() turns it into
 * pixels, and finish() scales it or puts a drawn page in place of a null image. Theme lookups
 * depend on ensureTheme() having run first, which sets Qt's process-wide icon search paths once.
 * Without a GUI application the theme is skipped and the page is drawn straight away.
 */
#include "Core/Thumbnails/FileIcons.h"

#include "Platform/NativePath.h"
#include "Platform/StoredFile.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QStandardPaths>

#include <sys/stat.h>

namespace qm {

namespace {

// Upper limit in bytes for a desktop entry; a larger file counts as having no icon of its own.
constexpr qint64 kLargestEntry = 64 * 1024;

bool haveGui()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// Runs its setup once per process. The flag is a plain static without a lock, so callers must stay
// on one thread.
void ensureTheme()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // Without a desktop's platform theme (offscreen, minimal sessions) Qt searches only its resources.
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QString icons = data + QLatin1String("/icons");
        if (!paths.contains(icons))
            paths.append(icons);
    }
    QIcon::setThemeSearchPaths(paths);
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
    // The generic text icon serves as a probe: a theme that cannot supply it, even through the
    // fallback, is replaced.
    if (QIcon::themeName().isEmpty() || !QIcon::hasThemeIcon(QStringLiteral("text-x-generic")))
        QIcon::setThemeName(QStringLiteral("Adwaita"));
}

// A plain page, when no theme icon can be had.
QImage drawnPage(int pixels)
{
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // For 100 pixels the page is 70 by 90 at (15, 5) with a fold of 21, so the cut corner runs
    // from (64, 5) to (85, 26).
    const qreal w = pixels * 0.7, h = pixels * 0.9, x = (pixels - w) / 2, y = (pixels - h) / 2, fold = w * 0.3;
    QPainterPath page;
    page.moveTo(x, y);
    page.lineTo(x + w - fold, y);
    page.lineTo(x + w, y + fold);
    page.lineTo(x + w, y + h);
    page.lineTo(x, y + h);
    page.closeSubpath();
    p.fillPath(page, QColor(0xf4, 0xf4, 0xf6));
    p.setPen(QPen(QColor(0x9a, 0x9a, 0xa2), std::max(1.0, pixels / 32.0)));
    p.drawPath(page);
    return image;
}

QImage render(const QIcon& icon, int pixels)
{
    if (icon.isNull())
        return {};
    // The pixmap may come back in another size than the one asked for; finish() evens that out.
    return icon.pixmap(QSize(pixels, pixels)).toImage();
}

// Goes from the specific to the general: the type's own icon names, then those of its ancestors,
// then generic documents. The result is a null icon when the theme has none of them, and finish()
// then draws the page.
QIcon iconOfType(const QMimeType& type)
{
    ensureTheme();
    for (const QString& name : {type.iconName(), type.genericIconName()})
        if (!name.isEmpty() && QIcon::hasThemeIcon(name))
            return QIcon::fromTheme(name);
    for (const QString& parent : type.allAncestors()) {
        const QMimeType p = QMimeDatabase().mimeTypeForName(parent);
        for (const QString& name : {p.iconName(), p.genericIconName()})
            if (!name.isEmpty() && QIcon::hasThemeIcon(name))
                return QIcon::fromTheme(name);
    }
    for (const char* name : {"text-x-generic", "application-x-generic", "unknown"})
        if (QIcon::hasThemeIcon(QLatin1String(name)))
            return QIcon::fromTheme(QLatin1String(name));
    return {};
}

// The Icon= value of a desktop entry, read as text only (nothing is run).
QString desktopEntryIcon(const QString& path)
{
    // Entries are often links into the system's folders; a FIFO among them must not block.
    const StoredFile::Contents entry = StoredFile::read(path, kLargestEntry, StoredFile::Links::Follow);
    if (entry.status != StoredFile::Status::Opened || entry.tooLarge)
        return {};
    // Other groups of the entry can carry an Icon= key too, so only the main group counts. A
    // localized key such as Icon[de]= does not match the prefix.
    bool inEntry = false;
    for (const QByteArray& raw : entry.bytes.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('['))
            inEntry = line == "[Desktop Entry]";
        else if (inEntry && line.startsWith("Icon="))
            return QString::fromUtf8(line.mid(5)).trimmed();
    }
    return {};
}

QImage finish(QImage image, int pixels)
{
    if (image.isNull())
        image = drawnPage(pixels);
    // An image with one side already at the target is left alone. For 128 pixels, 128 × 64 stays
    // as it is and 64 × 32 grows to 128 × 64.
    if (image.width() != pixels && image.height() != pixels)
        image = image.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace

// Looks only at the type's own two names, not at ancestors or generic documents, so an empty
// result means the theme has no icon for this type itself.
QString FileIcons::themeIconName(const QString& contentType)
{
    ensureTheme();
    const QMimeType type = QMimeDatabase().mimeTypeForName(contentType);
    for (const QString& name : {type.iconName(), type.genericIconName()})
        if (!name.isEmpty() && QIcon::hasThemeIcon(name))
            return name;
    return {};
}

QImage FileIcons::forExtension(const QString& extension, const QString& pathForFallback, int pixels)
{
    if (!haveGui())
        return drawnPage(pixels);
    const QMimeDatabase mimes;
    // The database matches file names, so the extension is put on a made-up one. An extension it
    // does not know falls through to the icon of the actual file.
    const QList<QMimeType> types = mimes.mimeTypesForFileName(QStringLiteral("x.") + extension);
    if (!types.isEmpty())
        return finish(render(iconOfType(types.first()), pixels), pixels);
    return forFile(pathForFallback, pixels);
}

QImage FileIcons::forFile(const QString& path, int pixels)
{
    if (!haveGui())
        return drawnPage(pixels);
    ensureTheme();
    // The kernel's bytes, not QFileInfo: Qt's conversion of a name that is not UTF-8 reaches no
    // file (or another one), so such a folder would get the document icon.
    struct stat st {};
    // stat() follows links, so a link to a folder gets the folder icon.
    if (::stat(NativePath::encode(path).constData(), &st) == 0 && S_ISDIR(st.st_mode))
        return finish(render(QIcon::fromTheme(QStringLiteral("folder")), pixels), pixels);
    const QFileInfo info(path);
    if (NativePath::hasEscapes(path))   // by name only, as Qt cannot open it
        return finish(render(iconOfType(QMimeDatabase().mimeTypeForFile(NativePath::nameOf(path), QMimeDatabase::MatchExtension)), pixels), pixels);
    if (info.suffix() == QLatin1String("desktop")) {
        const QString name = desktopEntryIcon(path);
        // An Icon= value is either an absolute image path or a theme icon name. If neither gives a
        // picture, the entry gets the icon of its content type below.
        if (name.startsWith(QLatin1Char('/'))) {
            QImageReader reader(name);
            const QSize size = reader.size();
            // Large pictures are scaled while being read, so a 512 × 256 image for 128 pixels
            // arrives as 128 × 64. Smaller ones, or those of unknown size, are left to finish().
            if (size.isValid() && (size.width() > pixels || size.height() > pixels))
                reader.setScaledSize(size.scaled(pixels, pixels, Qt::KeepAspectRatio));
            const QImage image = reader.read();
            if (!image.isNull())
                return finish(image, pixels);
        } else if (!name.isEmpty() && QIcon::hasThemeIcon(name)) {
            return finish(render(QIcon::fromTheme(name), pixels), pixels);
        }
    }
    return finish(render(iconOfType(QMimeDatabase().mimeTypeForFile(info)), pixels), pixels);
}

} // namespace qm
