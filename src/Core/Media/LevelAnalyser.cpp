/*
 * Turns blocks of samples into six smoothed band levels. Either consume method fills the same mono
 * buffer and hands it to analyse(), which windows it, transforms it, takes the band peaks and
 * smooths them into the published levels. The working buffers and the prepared rate are used
 * without a lock, so consuming and preparing must not overlap; latest() reads only the guarded
 * copy.
 */
#include "Core/Media/LevelAnalyser.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

constexpr double kLevelAnalyserEdges[7] = {40, 120, 320, 800, 1800, 4200, 12000};
constexpr double kLevelAnalyserOffsets[6] = {0, 4, 8, 11.5, 15, 18};

// In-place iterative radix-2 FFT of a power-of-two length.
void levelAnalyserFft(std::vector<std::complex<double>>& a)
{
    const size_t n = a.size();
    // j is i with its bits reversed, counted up from the top bit: for n = 8 it runs 4, 2, 6 while
    // i runs 1, 2, 3. Swapping only when i < j keeps a pair from being swapped back.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const double angle = -2 * M_PI / double(len);
        const std::complex<double> step(std::cos(angle), std::sin(angle));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w(1, 0);
            for (size_t k = 0; k < len / 2; ++k) {
                const std::complex<double> u = a[i + k];
                const std::complex<double> v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= step;
            }
        }
    }
}

} // namespace

LevelAnalyser::LevelAnalyser()
    : m_window(kSize)
    , m_mono(kSize)
    , m_spectrum(kSize)
    , m_magnitudes(kSize / 2)
{
    // The mean square of 1 − cos over a full period is 1.5, so this factor brings that of the
    // window to 1.
    const double scale = std::sqrt(2.0 / 3.0);
    for (int i = 0; i < kSize; ++i)
        m_window[size_t(i)] = float(scale * (1 - std::cos(2 * M_PI * i / kSize)));
}

void LevelAnalyser::prepare(double sampleRate, int channels)
{
    m_sampleRate = std::isfinite(sampleRate) && sampleRate > 0 ? sampleRate : 44100;
    m_channels = std::max(1, channels);
}

void LevelAnalyser::consumeInterleaved(const float* samples, int frames, int channels)
{
    const int stride = std::max(1, channels > 0 ? channels : m_channels);
    // Frames past 1,024 are dropped, not kept for the next block.
    const int n = std::min(frames, kSize);
    if (!samples || n <= 0)
        return;
    for (int k = 0; k < n; ++k)
        m_mono[size_t(k)] = samples[size_t(k) * size_t(stride)];
    analyse(n);
}

void LevelAnalyser::consumePlanar(const float* left, const float* right, int frames)
{
    const int n = std::min(frames, kSize);
    if (!left || n <= 0)
        return;
    for (int k = 0; k < n; ++k)
        m_mono[size_t(k)] = right ? (left[k] + right[k]) * 0.5f : left[k];
    analyse(n);
}

void LevelAnalyser::analyse(int n)
{
    std::fill(m_mono.begin() + n, m_mono.end(), 0.0f);
    for (int i = 0; i < kSize; ++i)
        m_spectrum[size_t(i)] = std::complex<double>(double(m_mono[size_t(i)]) * m_window[size_t(i)], 0);
    levelAnalyserFft(m_spectrum);
    // The packed real transform this follows gives twice the plain DFT; bin 0 (DC and Nyquist packed)
    // never counts in a band.
    for (int k = 0; k < kSize / 2; ++k)
        m_magnitudes[size_t(k)] = float(2.0 * std::abs(m_spectrum[size_t(k)]) / 2048.0);
    const Levels levels = bandLevels();
    for (size_t i = 0; i < 6; ++i) {
        const float x = levels[i];
        float& s = m_smoothed[i];
        // The step is per block: from 0, an input of 1 gives 0.55, then 0.7975; from 1, an input
        // of 0 leaves 0.84.
        s += (x - s) * (x > s ? 0.55f : 0.16f);
    }
    std::lock_guard guard(m_lock);
    m_latest = m_smoothed;
}

LevelAnalyser::Levels LevelAnalyser::bandLevels() const
{
    Levels out{};
    const double binWidth = m_sampleRate / kSize;
    for (int i = 0; i < 6; ++i) {
        // At 44,100 Hz a bin is about 43 Hz wide, so the first band takes bins 1 to 2 and the
        // second bins 2 to 7: neighbours can share a bin. At 8,000 Hz the top band would start
        // past bin 511 and stays at 0.
        const int lo = std::max(1, int(kLevelAnalyserEdges[i] / binWidth));
        const int hi = std::min(kSize / 2 - 1, int(kLevelAnalyserEdges[i + 1] / binWidth));
        if (hi < lo)
            continue;
        const float peak = *std::max_element(m_magnitudes.begin() + lo, m_magnitudes.begin() + hi + 1);
        // The floor keeps silence away from log10(0). A peak of 0.1 in the first band is -20 dB,
        // and (0 - 20 + 72) / 58 gives about 0.9.
        const double db = 20 * std::log10(std::max(double(peak), 1e-9));
        out[size_t(i)] = float(std::clamp((kLevelAnalyserOffsets[i] + db + 72) / 58, 0.0, 1.0));
    }
    return out;
}

LevelAnalyser::Levels LevelAnalyser::latest() const
{
    std::lock_guard guard(m_lock);
    return m_latest;
}

} // namespace qm
