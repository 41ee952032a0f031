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
    // Whether a render of a file of this name and size can give a picture at all, judged without
    // opening it; a caller asks first, so that nothing is started (a helper process, a decoder) for
    // an empty file or a type no decoder takes. True when unsure.
    virtual bool mayRender(const QString& path, qint64 size) const
    {
        Q_UNUSED(path);
        Q_UNUSED(size);
        return true;
    }
};

class SystemThumbnailRenderer : public ThumbnailRenderer {
public:
    SystemThumbnailRenderer();
    ~SystemThumbnailRenderer() override;   // waits for renders still running

    void render(const QString& path, int pixelSide, CancelToken cancel, Done done) override;
    bool mayRender(const QString& path, qint64 size) const override { return decodes(path, size); }

    // False for an empty file and for a name whose every content type is one renderNow gives nothing
    // for (text, code, office documents, archives); true for pictures, video, audio, PDF and for a
    // name that says nothing (its content decides). Any thread; reads nothing from the disk.
    static bool decodes(const QString& path, qint64 size);
    // The synchronous render behind render(), on the calling thread.
    static QImage renderNow(const QString& path, int pixelSide, const CancelToken& cancel);
    // From a file opened for reading (any name, the system's bytes; see renderNow).
    static QImage renderPicture(QIODevice& file, int pixelSide);
    static QImage renderPdf(QIODevice& file, int pixelSide);

private:
    std::unique_ptr<QThreadPool> m_pool;
};

} // namespace qm
