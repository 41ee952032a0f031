// The live level meter: the analyser on synthetic blocks against a plain DFT (sines of 100 Hz and
// 1 kHz, silence, a short block, 8 kHz, interleaved and planar stereo), the fall to rest after a
// pause, and the decoder that follows the player through a 60 s file.

#include "MediaFixtures.h"

#include "Core/Media/AudioLevels.h"
#include "Core/Media/LevelAnalyser.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

using namespace qm;

namespace {

// The plain DFT of one windowed, zero-padded block, scaled as the analyser scales its transform.
std::vector<float> levelMeterPlainMagnitudes(const std::vector<float>& mono)
{
    const int n = LevelAnalyser::kSize;
    std::vector<double> x(size_t(n), 0.0);
    // A block longer than kSize is cut and a shorter one leaves zeros behind it. The window spans
    // kSize, not the block, so a block of 300 frames sees only the window's rising start. The
    // factor sqrt(2/3) gives the window a mean square of 1, since (1 - cos)² averages 3/2.
    for (int i = 0; i < n && i < int(mono.size()); ++i)
        x[size_t(i)] = mono[size_t(i)] * std::sqrt(2.0 / 3.0) * (1 - std::cos(2 * M_PI * i / n));
    // Bins 0 to n/2 - 1 only; the one at half the sample rate is left out.
    std::vector<float> out(size_t(n / 2));
    for (int k = 0; k < n / 2; ++k) {
        std::complex<double> sum;
        for (int i = 0; i < n; ++i)
            sum += x[size_t(i)] * std::polar(1.0, -2 * M_PI * k * i / n);
        out[size_t(k)] = float(2 * std::abs(sum) / 2048);
    }
    return out;
}

std::vector<float> levelMeterSine(double hz, double rate, int frames, double amplitude = 0.8)
{
    std::vector<float> out(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        out[size_t(i)] = float(amplitude * std::sin(2 * M_PI * hz * i / rate));
    return out;
}

} // namespace

TEST(LevelAnalyser, MatchesAPlainDftAndLightsTheRightBand)
{
    // `loudest` is the index of the band that must be highest, or -1 for silence, where no band
    // may be lit.
    struct Case { const char* name; double hz; double rate; int frames; const char* layout; int loudest; };
    const Case cases[] = {
        {"100 Hz", 100, 44100, 1024, "mono", 0},
        {"1 kHz", 1000, 48000, 1024, "mono", 3},
        {"silence", 0, 44100, 1024, "mono", -1},
        {"a block of 300 frames", 1000, 44100, 300, "mono", 3},
        {"1 kHz at 8 kHz", 1000, 8000, 1024, "mono", 3},
        {"interleaved stereo: the first channel", 100, 44100, 1024, "interleaved", 0},
        {"planar stereo: the mean", 1000, 44100, 1024, "planar", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new analyser for each case, because the smoothed levels checked at the end must start
        // from rest.
        LevelAnalyser analyser;
        analyser.prepare(c.rate, 2);
        const std::vector<float> tone = c.hz > 0 ? levelMeterSine(c.hz, c.rate, c.frames) : std::vector<float>(size_t(c.frames), 0.0f);
        std::vector<float> mono = tone;
        // Wrapped in QByteArray so that == compares the text; two plain char pointers would
        // compare addresses.
        if (QByteArray(c.layout) == "mono") {
            analyser.consumeInterleaved(tone.data(), c.frames, 1);
        } else if (QByteArray(c.layout) == "interleaved") {
            // The second channel is a constant louder than the tone's 0.8 peak, so mixing it in
            // would show up in the lowest bins.
            std::vector<float> frames;
            for (float s : tone) { frames.push_back(s); frames.push_back(-0.9f); }   // the second channel is ignored
            analyser.consumeInterleaved(frames.data(), c.frames, 2);
        } else {
            // The same tone at 0.2 against 0.8 on the left: the mean peaks at 0.5, which neither
            // the left channel alone (0.8) nor the sum (1.0) would match.
            const std::vector<float> right = levelMeterSine(c.hz, c.rate, c.frames, 0.2);
            analyser.consumePlanar(tone.data(), right.data(), c.frames);
            for (size_t i = 0; i < mono.size(); ++i)
                mono[i] = (tone[i] + right[i]) * 0.5f;
        }
        const std::vector<float> expected = levelMeterPlainMagnitudes(mono);
        for (size_t k = 0; k < expected.size(); ++k)
            ASSERT_NEAR(analyser.magnitudes()[k], expected[k], 1e-4) << "bin " << k;
        const LevelAnalyser::Levels bands = analyser.bandLevels();
        // Silence must give exact zeros, and leaving here keeps -1 from being used as an index
        // below.
        if (c.loudest < 0) {
            for (float b : bands)
                EXPECT_EQ(b, 0.0f);
            continue;
        }
        EXPECT_EQ(std::max_element(bands.begin(), bands.end()) - bands.begin(), c.loudest);
        // The highest band could still be faint, so it must also pass half scale.
        EXPECT_GT(bands[size_t(c.loudest)], 0.5f);
        // Published smoothed: the first block rises 55 % of the way.
        EXPECT_NEAR(analyser.latest()[size_t(c.loudest)], bands[size_t(c.loudest)] * 0.55f, 1e-6);
    }
}

TEST(AudioLevels, FallToRestOnTheTwentySeventhTickAfterAPause)
{
    AudioLevels levels;
    levels.setBands({1, 1, 1, 1, 1, 1});
    levels.settle();
    ASSERT_TRUE(levels.isDecaying());
    ASSERT_TRUE(levels.isPolling());
    int ticks = 0;
    // The cap of 100 turns a fall that never ends into a failed count instead of a hang.
    while (levels.isPolling() && ticks < 100) {
        levels.tick();
        ++ticks;
    }
    EXPECT_EQ(ticks, 27);
    EXPECT_EQ(levels.bands(), (AudioLevels::Bands{}));
    EXPECT_FALSE(levels.isDecaying());

    // Quiet levels rest at once.
    levels.setBands({0.005f, 0, 0, 0, 0, 0});
    // No tick follows: settle itself must clear levels this low.
    levels.settle();
    EXPECT_FALSE(levels.isPolling());
    EXPECT_EQ(levels.bands(), (AudioLevels::Bands{}));
}

TEST(AudioLevels, TheDecoderFollowsThePlayerThroughASixtySecondFileWithin100Ms)
{
    const QString path = qmtest::makeTempDir() + QStringLiteral("/minute.wav");
    mediatest::Audio tone;
    tone.rate = 8000;
    tone.samples = levelMeterSine(440, 8000, 60 * 8000, 0.5);
    ASSERT_TRUE(mediatest::write(path, tone));
    // Declared before `levels`, so it outlives the callback that reads it by reference.
    double playerAt = 0;
    AudioLevels levels;
    levels.follow(path, [&] { return playerAt; });
    levels.resume();
    LevelFollower* follower = levels.follower();
    // Stops here on null, as the checks below dereference the pointer.
    ASSERT_NE(follower, nullptr);
    // The player jumps to 30 s, plays two seconds (reporting 30 times a second), then jumps back.
    const auto reachAndCheck = [&](double at) {
        // The position is moved before the tick so that the tick can already find it. The 0.1 s is
        // distance within the file, not time elapsed: the decoder has up to ten seconds to get
        // there.
        playerAt = at;
        levels.tick();
        return qmtest::waitUntil([&] { return std::abs(follower->decodedSeconds() - at) < 0.1; }, std::chrono::seconds(10));
    };
    ASSERT_TRUE(reachAndCheck(30.0)) << follower->decodedSeconds();
    // Sixty steps of 1/30 s, from 30.033 to 32.0. One step is within the tolerance, but a decoder
    // stuck at 30.0 would fail by the fourth, at 30.133.
    for (int tick = 1; tick <= 60; ++tick)
        ASSERT_TRUE(reachAndCheck(30.0 + tick / 30.0)) << tick << ": " << follower->decodedSeconds();
    // Twenty seconds back, which decoding onwards from 32.0 could not reach.
    ASSERT_TRUE(reachAndCheck(12.0)) << follower->decodedSeconds();
    EXPECT_FALSE(follower->failed());
    // The tick in reachAndCheck ran before its wait, so one more is made before the bands are
    // read.
    levels.tick();
    EXPECT_GT(levels.bands()[2], 0.3f);   // 440 Hz lights the 320-800 Hz band
    levels.detach();
    EXPECT_EQ(levels.follower(), nullptr);
}
