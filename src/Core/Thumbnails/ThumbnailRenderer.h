#pragma once

// Makes the picture of one file at a pixel size: the road from a file to a fresh thumbnail.
//
// render() returns at once; the work runs on a worker thread and `done` is called exactly once, from
// any thread, with the picture (fitting a pixelSide × pixelSide square, proportions kept) or a null
// image when the file gives none. `cancel` is set when the caller gave up (its time limit passed): a
// renderer should stop soon after, and whatever it delivers then is dropped.
//
// SystemThumbnailRenderer chooses by content type: pictures through Qt's image readers (decoded small,
// EXIF orientation applied), video frames and audio cover art through FFmpeg, PDF first pages through
// QtPdf. A corrupt or truncated file gives a null image; decoders run with allocation limits and an
// interrupt that honours `cancel`.

#include "Platform/CancelToken.h"

#include <QImage>
#include <QString>

#include <functional>
#include <memory>

class QThreadPool;

class QIODevice;

namespace qm {

class ThumbnailRenderer {
public:
    using Done = std::function<void(QImage)>;
    virtual ~ThumbnailRenderer() = default;
    virtual void render(const QString& path, int pixelSide, CancelToken cancel, Done done) = 0;
};

class SystemThumbnailRenderer : public ThumbnailRenderer {
public:
    SystemThumbnailRenderer();
    ~SystemThumbnailRenderer() override;   // waits for renders still running

    void render(const QString& path, int pixelSide, CancelToken cancel, Done done) override;

    // The synchronous render behind render(), on the calling thread.
    static QImage renderNow(const QString& path, int pixelSide, const CancelToken& cancel);
    // From a file opened for reading (any name, the system's bytes; see renderNow).
    static QImage renderPicture(QIODevice& file, int pixelSide);
    static QImage renderPdf(QIODevice& file, int pixelSide);

private:
    std::unique_ptr<QThreadPool> m_pool;
};

} // namespace qm
