#pragma once

// Pictures out of media files through FFmpeg's libraries: a video frame near a tenth of the length,
// and the cover art a container carries as an attached picture (MP3 APIC, MP4 covr, FLAC and Ogg
// PICTURE all arrive so).
//
// Any thread; each call opens the file on its own. A corrupt, truncated or hostile file gives a null
// image, never a crash; the decoder is interrupted as soon as `cancel` answers true (checked by FFmpeg
// during every read) and after `budgetSeconds`, so a stuck file cannot hold a thread for long.

#include <QImage>
#include <QString>

#include <functional>

namespace qm {

class MediaFrames {
public:
    using Cancel = std::function<bool()>;

    // The first attached picture that decodes, scaled to fit maxSide × maxSide (0: full size).
    static QImage attachedPicture(const QString& path, int maxSide = 0, const Cancel& cancel = {},
                                  double budgetSeconds = 8.0);
    // A frame near 10 % of the duration (the first frame when the length is unknown), fitting
    // maxSide × maxSide, rotated as the stream's display matrix says.
    static QImage videoFrame(const QString& path, int maxSide, const Cancel& cancel = {}, double budgetSeconds = 8.0);
    // The file's picture: the video frame of a video, else its cover art.
    static QImage thumbnail(const QString& path, int maxSide, const Cancel& cancel = {}, double budgetSeconds = 8.0);
};

} // namespace qm
