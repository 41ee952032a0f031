// The shared component kit's pages of the gallery, with fixture files and an in-memory thumbnail
// source and cover picker, so that covers and badges show real pictures without a render.

#include "ViewRegistry.h"

#include "Views/Components/CoverSource.h"
#include "Views/Components/ThumbSource.h"

#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

using qm::viewshot::View;

namespace {

// Previews are the fixture files themselves, read at once; icons are plain grey tiles.
class FixtureThumbs final : public qm::ThumbSource {
public:
    // Reads and decodes the file on each call and keeps nothing, so a picture is available at the
    // first request without waiting.
    std::optional<qm::Artwork> peek(const qm::ThumbKey& key) override
    {
        // The path is the part of the key before the first bar: "/a/Ember.png|7" gives
        // "/a/Ember.png". A key without a bar is taken whole, and a path that itself contained a
        // bar would be cut short.
        const QString path = key.content.section(QLatin1Char('|'), 0, 0);
        QImage image(path);
        if (image.isNull())
            return std::nullopt;
        // The pixels are not scaled: a 240 by 240 picture asked for at side 48 keeps its pixels
        // and only states a size of 48 by 48.
        return qm::Artwork{image, false, QSizeF(key.side, key.side)};
    }
    std::optional<qm::Artwork> cachedIcon(const QString& path, double side, bool perFile) override
    {
        // Always has an answer, since the icon is drawn afresh and no cache can miss.
        return icon(path, side, perFile);
    }
    // Ignores the path and the per-file flag, so every file gets the same tile. The side changes
    // only the stated size; the drawing stays 64 by 64.
    qm::Artwork icon(const QString&, double side, bool) override
    {
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, and the tile leaves margins of 12 at the sides and
        // 6 above and below. Without this fill those margins would show garbage.
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(0xC8, 0xC8, 0xD0));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(12, 6, 40, 52), 4, 4);
        return {image, true, QSizeF(side, side)};
    }
    // No file counts as previewable, so pictures reach the page through peek alone; the two calls
    // below just answer that they have none.
    bool isPreviewable(const qm::FileItem&) override { return false; }
    void remembered(const qm::FileItem&, double, QObject*, std::function<void(std::optional<qm::Artwork>)> done) override
    {
        // Answers before returning, so no callback is left pending and the context object is not
        // needed.
        done(std::nullopt);
    }
    void preview(const QString&, const qm::ThumbKey&, double, QObject*,
                 std::function<void(std::optional<qm::Artwork>)> done) override
    {
        done(std::nullopt);
    }
};

// The first four candidates are the covers: pictures, documents as pages.
class FixtureCovers final : public qm::CoverSource {
public:
    // Always returns a list, possibly an empty one, never nullopt; the callback version below
    // relies on that.
    std::optional<QList<qm::Cover>> remembered(const QList<qm::FileItem>& candidates) override
    {
        QList<qm::Cover> covers;
        // mid copes with short lists: six candidates give four covers, two give two.
        for (const qm::FileItem& item : candidates.mid(0, 4))
            covers.append({item, item.kind == qm::FileKind::document ? qm::Cover::Style::page : qm::Cover::Style::picture});
        return covers;
    }
    void covers(const QList<qm::FileItem>& candidates, QObject*, std::function<void(QList<qm::Cover>)> done) override
    {
        // Dereferenced without a check because remembered always holds a value here. The callback
        // runs before this call returns.
        done(*remembered(candidates));
    }
    std::optional<std::optional<qm::CoverSourceReading>> rememberedReading(const QList<qm::Cover>&) override
    {
        // The outer optional is filled and the inner one empty: the answer is known, and it is
        // that there is no reading. A plain nullopt would leave the outer one empty and say that
        // nothing is remembered yet.
        return std::optional<qm::CoverSourceReading>{};
    }
    void reading(const QList<qm::Cover>&, int, QObject*, std::function<void(std::optional<qm::CoverSourceReading>)> done) override
    {
        done(std::nullopt);
    }
    std::optional<qm::CoverSourceReading> readingOfMark(quint32) override { return std::nullopt; }
};

// A picture file of two tones with a soft light, like a photograph at a glance.
QString writePicture(const QString& folder, const QString& name, QColor top, QColor bottom)
{
    QImage image(240, 240, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient gradient(0, 0, 240, 240);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    p.fillRect(image.rect(), gradient);
    p.setRenderHint(QPainter::Antialiasing);
    // An alpha of 70 out of 255 is about 27 %, so the gradient shows through the disc.
    p.setBrush(QColor(255, 255, 255, 70));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(160, 80), 46, 46);
    p.end();
    const QString path = QDir(folder).filePath(name);
    // The file format follows from the suffix of the name. The path is returned whether or not the
    // save succeeded.
    image.save(path);
    return path;
}

void componentFixture(qm::viewshot::Fixture& f)
{
    qm::ThumbSource::setShared(std::make_shared<FixtureThumbs>());
    qm::CoverSource::setShared(std::make_shared<FixtureCovers>());
    const QStringList pictures{
        writePicture(f.folder, QStringLiteral("Lagoon.png"), QColor(0x2D, 0x7E, 0x84), QColor(0x12, 0x2E, 0x4A)),
        writePicture(f.folder, QStringLiteral("Ember.png"), QColor(0xF5, 0xA0, 0x32), QColor(0xB2, 0x5A, 0x49)),
        writePicture(f.folder, QStringLiteral("Forest.png"), QColor(0x5E, 0xB0, 0x6A), QColor(0x1F, 0x4A, 0x30)),
        writePicture(f.folder, QStringLiteral("Aurora.png"), QColor(0x9D, 0x55, 0xBA), QColor(0x4B, 0x73, 0xB5)),
    };
    const QString page = QDir(f.folder).filePath(QStringLiteral("Notes.pdf"));
    QFile file(page);
    // Only the header line of a PDF is written, without any page, so peek finds no image in it and
    // returns nothing.
    if (file.open(QIODevice::WriteOnly))
        file.write("%PDF-1.4\n");
    // The order is that of the list above, Lagoon first, because the elements of a braced list are
    // evaluated left to right.
    f.properties[QStringLiteral("pictures")] = pictures;
    f.properties[QStringLiteral("page")] = page;
}

} // namespace

// The fixture also replaces process-wide sources, so it has to run before the page asks for covers
// or thumbnails.
QM_VIEWSHOT_VIEW(components, {.name = "components",
                              .description = "The shared component kit: buttons, field, covers, backdrop, picker, small pieces",
                              .source = "qrc:/viewshot/views/GalleryComponents.qml",
                              .size = {1180, 1010},
                              .setup = componentFixture,
                              .settleMs = 400})
