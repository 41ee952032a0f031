/*
 * Checks the text made for a media file: duration, tempo, resolution and a subtitle built from
 * whichever fields are set. Values that cannot be shown give a placeholder for time, nothing for
 * tempo and resolution, and an empty string for the subtitle.
 */
#include "Models/MediaInfo.h"

#include <gtest/gtest.h>

#include <limits>

using qm::MediaInfo;

// Seconds are rounded to whole ones before being split, so 3599.5 becomes 3600 and reads 1:00:00,
// while 3599.4 stays at 59:59. Huge values stop at 359999 hours, which is 1295996400 seconds.
TEST(MediaInfo, TimeLabels)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double seconds;
        const char* expected;
    } cases[] = {
        {0, "--:--"},       {-3, "--:--"},          {inf, "--:--"},
        {std::numeric_limits<double>::quiet_NaN(), "--:--"},
        {0.5, "0:01"},      {59.4, "0:59"},         {61, "1:01"},
        {3599.4, "59:59"},  {3599.5, "1:00:00"},    {3600, "1:00:00"},
        {3725, "1:02:05"},  {1'295'996'400.0, "359999:00:00"}, {1e15, "359999:00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(MediaInfo::time(c.seconds), QString::fromLatin1(c.expected));
    }
}

TEST(MediaInfo, TempoLabelsAndParsing)
{
    const struct {
        std::optional<double> bpm;
        std::optional<QString> label;
    } labels[] = {
        {120.4, QStringLiteral("120")}, {999.9, QStringLiteral("1000")}, // the limit is tested before rounding
        {1000, std::nullopt}, {0, std::nullopt}, {-5, std::nullopt},
        {std::numeric_limits<double>::infinity(), std::nullopt}, {std::nullopt, std::nullopt},
    };
    for (const auto& c : labels) {
        MediaInfo info;
        info.bpm = c.bpm;
        EXPECT_EQ(info.bpmLabel(), c.label) << c.bpm.value_or(-99);
    }

    // Surrounding whitespace is dropped and the rest must be a number in range: 999.99 passes, 0
    // and 1000 do not, nor does a number followed by a unit.
    const struct {
        const char* text;
        std::optional<double> bpm;
    } parses[] = {
        {" 128.5\n", 128.5}, {"128 BPM", std::nullopt}, {"", std::nullopt}, {"0", std::nullopt},
        {"999.99", 999.99},  {"1000", std::nullopt},    {"abc", std::nullopt}, {"\t90\t", 90.0},
    };
    for (const auto& c : parses) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MediaInfo::parseBPM(QString::fromLatin1(c.text)), c.bpm);
    }
}

TEST(MediaInfo, SubtitleAndResolution)
{
    MediaInfo artistOnly;
    artistOnly.artist = QStringLiteral("Nina");
    EXPECT_EQ(artistOnly.subtitleLine(), QStringLiteral("Nina"));

    MediaInfo both = artistOnly;
    both.album = QStringLiteral("Live");
    both.pixelWidth = 1920;
    both.pixelHeight = 1080;
    EXPECT_EQ(both.subtitleLine(), QStringLiteral("Nina \u2022 Live"));

    MediaInfo picture;
    // Names that are set but empty count as absent, so the subtitle falls back to the resolution;
    // with real names, as in both, the resolution is left out.
    picture.artist = QString();
    picture.album = QString();
    picture.pixelWidth = 1920;
    picture.pixelHeight = 1080;
    EXPECT_EQ(picture.resolutionLabel(), QStringLiteral("1920 \u00D7 1080"));
    EXPECT_EQ(picture.subtitleLine(), QStringLiteral("1920 \u00D7 1080"));

    MediaInfo zeroWide;
    zeroWide.pixelWidth = 0;
    zeroWide.pixelHeight = 1080;
    EXPECT_FALSE(zeroWide.resolutionLabel());
    EXPECT_EQ(MediaInfo().subtitleLine(), QString());
}
