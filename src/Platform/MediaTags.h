#pragma once

// The facts of an audio or video file through FFmpeg's libraries: length, tags, the first audio
// stream's rate, channels, codec and data rate, the first video stream's size (turned by its display
// matrix, so a portrait phone video is taller than wide), frame rate, codec and data rate. Any
// thread; each call opens the file on its own, reads only the local file (no playlists or network
// references followed), never moves its access time, and gives up after `budgetSeconds`. A file
// that is not media, or a corrupt or hostile one, gives none, never a crash.

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace qm {

class MediaTags {
public:
    struct Stream {
        QString codec;                  // FFmpeg's codec name ("h264", "aac", "mp3")
        std::optional<double> bitRate;  // bits per second, when the stream states one above 0
    };
    struct Facts {
        double duration = 0; // seconds, 0 when unknown or negative
        // Tags in reading order: the container's, then the first audio stream's, then the first
        // video stream's; keys as FFmpeg gives them.
        QList<QPair<QString, QString>> tags;
        std::optional<double> sampleRate;
        std::optional<int> channels;
        std::optional<int> width; // after the display matrix
        std::optional<int> height;
        std::optional<double> frameRate;
        std::optional<Stream> audio;
        std::optional<Stream> video; // cover pictures are not video
        std::optional<double> containerBitRate;
    };

    static std::optional<Facts> read(const QString& path, double budgetSeconds = 8.0);

    // The size `width` x `height` turned by a display matrix (FFmpeg's nine 16.16 / 2.30 numbers):
    // the bounding box of the turned frame, rounded; none when not finite or a million or more.
    static std::optional<QPair<int, int>> turned(int width, int height, const qint32* matrix);
};

} // namespace qm
