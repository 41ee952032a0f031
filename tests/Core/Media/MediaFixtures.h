#pragma once

// Media files made by the tests themselves with FFmpeg's libraries: WAV, MP3 and MP4 with the
// streams, tags and display matrix a test asks for (the encoders are in the tests' media module:
// support/MediaWriting.h).

#include "support/MediaWriting.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace mediatest {

// Writes a file of the format its extension names (".wav": PCM; ".mp3": MP3; ".mp4": MPEG-4 video
// and AAC); tags go on the container. False when this FFmpeg cannot write it.
bool write(const QString& path, const std::optional<Audio>& audio, const std::optional<Video>& video = std::nullopt,
           const QList<QPair<QString, QString>>& tags = {});

// Clicks (a short decaying tone) at `bpm` for `seconds`.
Audio clicks(double bpm, int rate, double seconds, int channels = 1);
Audio silence(int rate, double seconds);

} // namespace mediatest
