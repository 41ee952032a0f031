#include "Core/Thumbnails/ThumbnailRenderer.h"

#include "Platform/MediaFrames.h"
#include "Platform/StoredFile.h"

#include <QFile>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPainter>
#include <QPdfDocument>
#include <QThreadPool>

#include <algorithm>

namespace qm {

namespace {
// Render threads: more than the largest slot count, since a render past its time limit may still
// be finishing while its slot has gone to the next one.
constexpr int kRenderThreads = 24;
constexpr double kDecodeBudget = 10.0; // FFmpeg stops on its own a little after the cache's limit
constexpr int kPdfOversample = 4;      // a page is drawn this many times larger, then averaged down
constexpr int kPdfLargestSide = 2048;
} // namespace

SystemThumbnailRenderer::SystemThumbnailRenderer() : m_pool(std::make_unique<QThreadPool>())
{
    m_pool->setMaxThreadCount(kRenderThreads);
    m_pool->setObjectName(QStringLiteral("thumbnails"));
}

SystemThumbnailRenderer::~SystemThumbnailRenderer()
{
    m_pool->clear();
    m_pool->waitForDone();
}

void SystemThumbnailRenderer::render(const QString& path, int pixelSide, CancelToken cancel, Done done)
{
    m_pool->start([path, pixelSide, cancel = std::move(cancel), done = std::move(done)] {
        done(isCancelled(cancel) ? QImage() : renderNow(path, pixelSide, cancel)); // an empty token never cancels
    });
}

namespace {
// The content types renderNow draws (by the file's name and data, there).
bool drawnType(const QMimeType& type)
{
    const QString name = type.name();
    return name.startsWith(QLatin1String("image/")) || name.startsWith(QLatin1String("video/"))
        || name.startsWith(QLatin1String("audio/")) || type.inherits(QStringLiteral("application/pdf"));
}
} // namespace

bool SystemThumbnailRenderer::decodes(const QString& path, qint64 size)
{
    if (size <= 0)
        return false;
    static const QMimeDatabase mimes;
    const QList<QMimeType> types = mimes.mimeTypesForFileName(path.section(QLatin1Char('/'), -1));
    return types.isEmpty() || std::any_of(types.begin(), types.end(), drawnType);
}

QImage SystemThumbnailRenderer::renderNow(const QString& path, int pixelSide, const CancelToken& cancel)
{
    // Opened by the name's own bytes (a name need not be UTF-8), and only when it is a regular file:
    // a FIFO or device would block the decoder.
    QFile file;
    if (StoredFile::openRegular(file, path, nullptr, StoredFile::Links::Follow) != StoredFile::Status::Opened)
        return {};
    static const QMimeDatabase mimes;
    const QMimeType type = mimes.mimeTypeForFileNameAndData(path, &file);
    file.seek(0);
    const QString name = type.name();
    const auto cancelled = [cancel] { return cancel && cancel->isCancelled(); };
    if (type.inherits(QStringLiteral("application/pdf")))
        return renderPdf(file, pixelSide);
    if (name.startsWith(QLatin1String("image/")))
        return renderPicture(file, pixelSide);
    if (name.startsWith(QLatin1String("video/")))
        return MediaFrames::thumbnail(path, pixelSide, cancelled, kDecodeBudget);
    if (name.startsWith(QLatin1String("audio/")))
        return MediaFrames::attachedPicture(path, pixelSide, cancelled, kDecodeBudget);
    return {};
}

QImage SystemThumbnailRenderer::renderPicture(QIODevice& file, int pixelSide)
{
    QImageReader reader(&file);
    reader.setAutoTransform(true); // EXIF orientation
    const QSize size = reader.size();
    // A reader scaling a 1-bit or palette picture while decoding picks single pixels, which turns
    // dither, line art and text into noise; such pictures are decoded whole (still under the
    // reader's allocation limit) and averaged down below. The others scale well while decoding.
    const QImage::Format format = reader.imageFormat();
    const bool pickedPixels = format == QImage::Format_Mono || format == QImage::Format_MonoLSB
                              || format == QImage::Format_Indexed8;
    if (!pickedPixels && size.isValid() && (size.width() > pixelSide || size.height() > pixelSide))
        reader.setScaledSize(size.scaled(pixelSide, pixelSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage image = reader.read();
    if (image.isNull())
        return {};
    if (image.width() > pixelSide || image.height() > pixelSide) {
        // Smooth scaling needs whole colours, not indices.
        if (image.depth() < 32)
            image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                  : QImage::Format_RGB32);
        image = image.scaled(pixelSide, pixelSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

QImage SystemThumbnailRenderer::renderPdf(QIODevice& file, int pixelSide)
{
    QPdfDocument document;
    document.load(&file);
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() < 1)
        return {};
    const QSizeF points = document.pagePointSize(0);
    if (points.isEmpty())
        return {};
    const QSize size = points.scaled(pixelSide, pixelSide, Qt::KeepAspectRatio).toSize().expandedTo(QSize(1, 1));
    // Drawn straight at a few dozen pixels, text and hairlines fall between the pixels and a page
    // of writing comes out nearly white: the page is drawn larger and averaged down.
    const int larger = std::min(kPdfOversample * pixelSide, kPdfLargestSide);
    const QSize drawn = points.scaled(larger, larger, Qt::KeepAspectRatio).toSize().expandedTo(size);
    const QImage page = document.render(0, drawn);
    if (page.isNull())
        return {};
    // A page is paper: whatever the document leaves transparent is white.
    QImage paper(page.size(), QImage::Format_RGB32);
    paper.fill(Qt::white);
    {
        QPainter painter(&paper);
        painter.drawImage(0, 0, page);
    }
    return paper.size() == size ? paper : paper.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace qm
