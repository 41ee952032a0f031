#pragma once

// The facts of an audio or video file through FFmpeg's libraries: length, tags (title, artist,
// album, genre, year, tempo), the audio stream's rate, channels and codec, the video stream's
// size and frame rate. Any thread; each call opens the file on its own, reads only the local file
// (no playlists or network references followed) and gives up after `budgetSeconds`. A file that
// is not media, or a corrupt or hostile one, gives none, never a crash.

#include <QHash>
#include <QString>

#include <optional>

namespace qm {

class MediaTags {
public:
    struct Facts {
        double duration = 0;                 // seconds, 0 when unknown
        QHash<QString, QString> tags;        // lower-case tag names of the container and its streams
        std::optional<double> sampleRate;
        std::optional<int> channels;
        std::optional<double> bitRate;
        QString codec;                       // of the first audio stream, else the first video stream
        std::optional<int> width;
        std::optional<int> height;
        std::optional<double> frameRate;
        bool hasAudio = false;
        bool hasVideo = false;
    };

    static std::optional<Facts> read(const QString& path, double budgetSeconds = 8.0);
};

} // namespace qm
