#pragma once

// The sound of a file as mono float samples at the file's own rate, for tempo estimation: FFmpeg
// decodes the first audio stream, swresample turns it into planar floats at the same rate, and the
// channels are mixed by their mean. Reads only the local file (see MediaInput), never moves its
// access time, and stops at the time budget. One thread at a time; a decode error ends the reading
// (what was read so far stands). Without the media readers (see MediaReaders.h) nothing opens.

#include <QString>

#include <memory>
#include <vector>

namespace qm {

class SampleSource;

class AudioSamples {
public:
    AudioSamples();
    ~AudioSamples();
    AudioSamples(const AudioSamples&) = delete;
    AudioSamples& operator=(const AudioSamples&) = delete;

    // False when the file has no audio stream that can be decoded.
    bool open(const QString& path, double budgetSeconds = 60.0);
    double sampleRate() const;
    // The stream's length in frames as the container states it; 0 when unknown.
    qint64 lengthFrames() const;
    // Positions the reading at `frame` (samples before it are dropped).
    bool seek(qint64 frame);
    // Appends up to `maxFrames` mono samples to `out`; the number appended, 0 at the end or on error.
    qint64 read(std::vector<float>& out, qint64 maxFrames);

private:
    std::unique_ptr<SampleSource> d;   // made by the media readers at open
};

} // namespace qm
