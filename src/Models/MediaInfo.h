#pragma once

#include <QString>

#include <optional>

namespace qm {

// Probed media facts of one file.
struct MediaInfo {
    double duration = 0; // seconds
    std::optional<double> bpm;
    bool bpmIsEstimated = false; // from analysis of the audio rather than a tag
    bool bpmAnalysed = false;    // a tempo analysis has run
    std::optional<QString> title;
    std::optional<QString> artist;
    std::optional<QString> album;
    std::optional<QString> genre;
    std::optional<QString> year;
    std::optional<double> sampleRate; // Hz
    std::optional<int> channels;
    std::optional<double> bitRate; // bits per second
    std::optional<QString> codec;
    std::optional<int> pixelWidth;
    std::optional<int> pixelHeight;
    std::optional<double> frameRate;

    bool operator==(const MediaInfo&) const = default;

    // Clock text of a duration: "m:ss" below an hour, "h:mm:ss" from an hour on, "--:--" for
    // anything not positive and finite.
    static QString time(double seconds);
    // Tempo from tag text: the whole trimmed text must be a number in (0, 1000).
    static std::optional<double> parseBPM(const QString& text);

    std::optional<QString> bpmLabel() const;
    std::optional<QString> resolutionLabel() const;
    // "artist • album", else the resolution, else empty.
    QString subtitleLine() const;
};

size_t qHash(const MediaInfo& info, size_t seed = 0);

} // namespace qm
