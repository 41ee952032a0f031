#pragma once

// Six band levels (0...1, low to high) of the sound playing now, from blocks of up to 1,024 frames:
// the first channel of interleaved samples, or the mean of two planar channels, zero-padded to
// 1,024, windowed with √(2/3)·(1 − cos 2πn/N) (periodic), transformed (twice the plain DFT, scaled by
// 1/2048), and reduced to the peak of each band (40-120, 120-320, 320-800, 800-1,800, 1,800-4,200,
// 4,200-12,000 Hz) in decibels with the band's offset, mapped -72...-14 dB to 0...1, then smoothed
// (rising 0.55, falling 0.16). consume() runs on one worker thread; latest() on any thread (under
// a lock). A format other than float samples is not analysed: callers convert first.

#include <array>
#include <complex>
#include <mutex>
#include <vector>

namespace qm {

class LevelAnalyser {
public:
    static constexpr int kSize = 1024;
    using Levels = std::array<float, 6>;

    LevelAnalyser();

    void prepare(double sampleRate, int channels);
    // Interleaved float frames with `channels` channels per frame (the prepared count when 0).
    void consumeInterleaved(const float* samples, int frames, int channels = 0);
    // Two planar channels of float frames; `right` may be null (then the left alone).
    void consumePlanar(const float* left, const float* right, int frames);

    Levels latest() const;
    // The scaled magnitudes of the last block (512 bins), for tests.
    const std::vector<float>& magnitudes() const { return m_magnitudes; }
    // The band levels of the last block before smoothing.
    Levels bandLevels() const;

private:
    void analyse(int n);

    double m_sampleRate = 44100;
    int m_channels = 2;
    std::vector<float> m_window;
    std::vector<float> m_mono;
    std::vector<std::complex<double>> m_spectrum;
    std::vector<float> m_magnitudes;
    Levels m_smoothed{};
    mutable std::mutex m_lock;
    Levels m_latest{};
};

} // namespace qm
