/*
 * Finds a PNG by name, decodes it within size limits, and scales and recolours it for display.
 * load() asks the bundle and then the folder; a caller hands the image to ResizeCache::image(),
 * which on a miss runs resized() and then turned() and keeps the outcome. Both helpers return a
 * null image when there is nothing to do, and the cache then carries on with the picture it
 * already had. The cache's entries are the one shared state, reached under its mutex.
 */
#include "CardPicture.h"

#include "Platform/StoredFile.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <cmath>

namespace qm::CardPicture {

namespace {

QImage cardPictureDecode(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    reader.setAutoTransform(false);
    // The header's size is checked before any pixel is allocated; the reader's own process-wide
    // allocation limit stays as other decoders (thumbnails) need it.
    const QSize size = reader.size();
    // Computed in double so that huge header sizes cannot overflow an int. At 4 bytes a pixel,
    // 4096 x 4096 comes to exactly 64 MB and still passes.
    if (!size.isValid() || double(size.width()) * size.height() * 4 > double(allocationLimitMb) * 1024 * 1024)
        return {};
    QImage image;
    if (!reader.read(&image))
        return {};
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Bytes of a bundled file: resources are read as they are; a real folder like the art folder.
std::optional<QByteArray> cardPictureBundleBytes(const QString& path)
{
    if (path.startsWith(QLatin1Char(':'))) {
        QFile file(path);
        if (!file.exists())
            return std::nullopt;
        // An empty array means the file exists but cannot be used, which ends the search in
        // load(); nullopt means there is no such file, and the folder is tried next.
        if (!file.open(QIODevice::ReadOnly) || file.size() > maxFileBytes)
            return QByteArray();
        return file.readAll();
    }
    const StoredFile::Contents c = StoredFile::read(path, maxFileBytes);
    if (c.status == StoredFile::Status::Missing)
        return std::nullopt;
    return c.status == StoredFile::Status::Opened && !c.tooLarge ? c.bytes : QByteArray();
}

} // namespace

Sources Sources::standard()
{
    return {QStringLiteral(":/quillmoor/art"), qEnvironmentVariable("QUILLMOOR_ART_DIR")};
}

QImage load(const QString& name, const Sources& sources)
{
    // A slash or a leading dot could lead the name out of the picture directory or to a hidden
    // file.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.')))
        return {};
    const QString file = name + QStringLiteral(".png");
    if (!sources.bundle.isEmpty()) {
        if (const auto bytes = cardPictureBundleBytes(sources.bundle + QLatin1Char('/') + file))
            return bytes->isEmpty() ? QImage() : cardPictureDecode(*bytes);
    }
    const QFileInfo folder(sources.folder);
    // A relative folder is refused because its meaning would depend on the working directory.
    if (sources.folder.isEmpty() || !QDir::isAbsolutePath(sources.folder) || !folder.isDir())
        return {};
    const StoredFile::Contents c = StoredFile::read(QDir(sources.folder).filePath(file), maxFileBytes);
    if (c.status != StoredFile::Status::Opened || c.tooLarge)
        return {};
    return cardPictureDecode(c.bytes);
}

int pixelWidth(double width, double scale)
{
    const double px = width * scale;
    if (!std::isfinite(px) || px <= 8)
        return 8;
    // Width 100 at scale 1.5 is 150 pixels, 18.75 steps of 8, so the result is 152. The cap of 1e6
    // keeps the conversion to int in range.
    return std::max(8, int(8 * std::ceil(std::min(px, 1e6) / 8)));
}

double screenScale(std::optional<double> primaryScale)
{
    if (!primaryScale || !std::isfinite(*primaryScale))
        return 2;
    return std::max(*primaryScale, 1.0);
}

double accentHue(quint32 litHex)
{
    const QColor c = QColor::fromRgb(QRgb(0xFF000000u | litHex));
    // Qt reports a hue of -1 for greys, which the next test catches. Pure green has hue 1/3 and
    // gives 116; pure red gives -4, so negative results are normal.
    const double h = c.hsvHueF();
    if (h < 0)
        return 0;
    return 360 * h - 4;
}

QImage resized(const QImage& image, int pixelWidth)
{
    if (image.isNull() || pixelWidth <= 8 || pixelWidth >= image.width())
        return {};
    // The height is taken from the original proportions, so rounding in the halving steps does not
    // add up in the final shape.
    const int target = std::max(1, int(std::lround(double(image.height()) / image.width() * pixelWidth)));
    QImage current = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // One large smooth reduction can lose detail, so the width is halved first: 1000 to 120 goes
    // through 500, 250 and 125 before the last step.
    while (2 * pixelWidth < current.width())
        current = current.scaled(std::max(1, current.width() / 2), std::max(1, current.height() / 2),
                                 Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage out = current.scaled(pixelWidth, target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return out.isNull() ? QImage() : out;
}

QImage turned(const QImage& image, double degrees)
{
    if (image.isNull() || !std::isfinite(degrees) || std::abs(degrees) <= 0.5)
        return {};
    // Rotation about the grey axis (1, 1, 1) / sqrt(3), which keeps every grey where it is.
    const double a = degrees * M_PI / 180;
    const double c = std::cos(a), s = std::sin(a);
    const double k = (1 - c) / 3, r = s / std::sqrt(3.0);
    // Each row sums to c + 3k = 1, which is why greys stay put. At 120 degrees c is -0.5 and k and
    // r are 0.5, so red moves to green, green to blue and blue to red.
    const double m[3][3] = {{c + k, k - r, k + r}, {k + r, c + k, k - r}, {k - r, k + r, c + k}};
    QImage out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = line[x];
            const double in[3] = {double(qRed(p)), double(qGreen(p)), double(qBlue(p))};
            int o[3];
            const int alpha = qAlpha(p);
            for (int i = 0; i < 3; ++i) {
                const double v = m[i][0] * in[0] + m[i][1] * in[1] + m[i][2] * in[2];
                // Premultiplied channels may not exceed alpha, yet a rotation can overshoot:
                // opaque yellow turned by 60 degrees gives green 340, cut to 255.
                o[i] = std::clamp(int(std::lround(v)), 0, alpha);
            }
            line[x] = qRgba(o[0], o[1], o[2], alpha);
        }
    }
    return out;
}

ResizeCache& ResizeCache::shared()
{
    static ResizeCache cache;
    return cache;
}

// Entries are inserted at cost 1, so the maximum cost is the number of pictures kept.
ResizeCache::ResizeCache(int capacity) { m_images.setMaxCost(capacity); }

QString ResizeCache::keyOf(const QString& name, int pixelWidth, double hue)
{
    // Hues 115.6 and 116.4 share the key for 116, and whichever came first supplies the picture. A
    // hue that is not finite counts as 0, matching turned(), which leaves such a picture unturned.
    const long long degrees = std::isfinite(hue) ? std::llround(hue) : 0;
    return name + QLatin1Char('-') + QString::number(pixelWidth) + QLatin1Char('-') + QString::number(degrees);
}

QImage ResizeCache::image(const QString& name, const QImage& image, int pixelWidth, double hue)
{
    // The key holds the name but not the pixels, so a different image under the same name gets the
    // old result until the entry is evicted or cleared.
    const QString key = keyOf(name, pixelWidth, hue);
    // Held through the scaling too, so two threads asking for the same key do the work once, while
    // other callers wait.
    QMutexLocker lock(&m_lock);
    if (const QImage* hit = m_images.object(key))
        return *hit;
    QImage r = resized(image, pixelWidth);
    if (r.isNull())
        r = image;
    QImage t = turned(r, hue);
    if (t.isNull())
        t = r;
    // The cache owns the new object and may delete it at once if the capacity is below 1, so the
    // local copy is what gets returned.
    m_images.insert(key, new QImage(t), 1);
    return t;
}

int ResizeCache::count() const
{
    QMutexLocker lock(&m_lock);
    return int(m_images.count());
}

bool ResizeCache::holds(const QString& key) const
{
    QMutexLocker lock(&m_lock);
    return m_images.contains(key);
}

void ResizeCache::clear()
{
    QMutexLocker lock(&m_lock);
    m_images.clear();
}

} // namespace qm::CardPicture
