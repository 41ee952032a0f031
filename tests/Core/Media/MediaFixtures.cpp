/*
 * Makes sample audio in memory, as interleaved floats, and passes it to the tests' media writers,
 * which turn it into a file.
 */
#include "MediaFixtures.h"

#include "support/MediaWriting.h"

#include <cmath>
#include <memory>

namespace mediatest {

bool write(const QString& path, const std::optional<Audio>& audio, const std::optional<Video>& video,
           const QList<QPair<QString, QString>>& tags)
{
    // A null table means there are no writers here, and the answer is then false, the same as for
    // a failed write.
    const qmtest::MediaWriters* writers = qmtest::mediaWriters();
    return writers && writers->write(path, audio, video, tags);
}

Audio clicks(double bpm, int rate, double seconds, int channels)
{
    Audio out{rate, channels, {}};
    const qsizetype frames = qsizetype(seconds * rate);
    out.samples.assign(size_t(frames * channels), 0.0f);
    // Kept as a fraction of frames, so rounding each start does not add up over a long run. 120
    // bpm at 8000 Hz gives 4000 frames.
    const double period = 60.0 / bpm * rate;
    const int clickLength = rate / 50; // 20 ms
    for (double beat = 0; beat < double(frames); beat += period) {
        const qsizetype start = qsizetype(std::llround(beat));
        for (int i = 0; i < clickLength && start + i < frames; ++i) {
            const float v = float(0.8 * std::exp(-double(i) / (clickLength / 5.0)) * std::sin(2 * M_PI * 1000.0 * i / rate));
            for (int c = 0; c < channels; ++c)
                out.samples[size_t((start + i) * channels + c)] = v;
        }
    }
    return out;
}

Audio silence(int rate, double seconds)
{
    return Audio{rate, 1, std::vector<float>(size_t(seconds * rate), 0.0f)};
}

} // namespace mediatest
