#pragma once

// A short clip held in memory (a resource) decoded frame after frame as grey levels, for looping
// soundless pictures such as the first run's silk: FFmpeg decodes the clip's first video stream and
// swscale takes each frame's brightness (its luma, stretched to full range when the clip is in video
// range) to a grey picture of the size asked for. After the last frame the first comes again, so the
// clip plays without end. Only the bytes given are read (no file, no address; the containers are those
// of MediaInput). The pictures handed out are reused for later frames once every copy of one is let
// go, so a clip played on takes no fresh memory per frame. One thread at a time; it may be made on one thread and used and destroyed on
// another. A clip that cannot be decoded opens to false and gives null frames. Without the media
// readers (see MediaReaders.h) nothing opens.

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <memory>

namespace qm {

class ClipSource;

class ClipFrames {
public:
    ClipFrames();
    ~ClipFrames();
    ClipFrames(const ClipFrames&) = delete;
    ClipFrames& operator=(const ClipFrames&) = delete;

    // False when the bytes hold no video stream that can be decoded.
    bool open(const QByteArray& clip);
    // The clip's frames a second as it states them (24 when it does not), and its picture size.
    double frameRate() const;
    QSize size() const;
    // The next frame's grey levels (Format_Grayscale8) at `size` (the clip's own when empty); null when
    // the clip cannot be decoded.
    QImage next(QSize size = {});
    // The next frame decoded and passed over (a clip's pictures build on one another): cheaper than
    // next(), as nothing is made of it. False when the clip cannot be decoded.
    bool skip();

private:
    std::unique_ptr<ClipSource> d;   // made by the media readers at open
};

} // namespace qm
