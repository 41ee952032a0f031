// A clip in memory played frame after frame: the grey levels of each frame in order, taken to full
// range, at the size asked for, and after the last frame the first again, round after round; bytes
// that are no clip open to nothing.

#include "MediaFixtures.h"

#include "Platform/ClipFrames.h"
#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace qm;

namespace {

QByteArray clipFramesBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

double clipFramesMean(const QImage& grey)
{
    double sum = 0;
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x)
            sum += grey.constScanLine(y)[x];
    return sum / (grey.width() * grey.height());
}

TEST(ClipFrames, PlaysEveryFrameInOrderRoundAfterRound)
{
    const QString path = qmtest::makeTempDir(QStringLiteral("clip")) + QStringLiteral("/four.mp4");
    // Four flat frames, luma 60, 70, 80 and 90 in video range.
    ASSERT_TRUE(mediatest::write(path, std::nullopt, mediatest::Video{64, 48, 4, 0}));
    ClipFrames clip;
    ASSERT_TRUE(clip.open(clipFramesBytes(path)));
    EXPECT_DOUBLE_EQ(clip.frameRate(), 25);
    EXPECT_EQ(clip.size(), QSize(64, 48));
    for (int shown = 0; shown < 11; ++shown) {
        SCOPED_TRACE(shown);
        const QImage grey = clip.next(shown == 5 ? QSize(32, 24) : QSize());
        ASSERT_EQ(grey.format(), QImage::Format_Grayscale8);
        EXPECT_EQ(grey.size(), shown == 5 ? QSize(32, 24) : QSize(64, 48));
        // (luma - 16) x 255 / 219
        EXPECT_NEAR(clipFramesMean(grey), (60 + 10 * (shown % 4) - 16) * 255 / 219.0, 2.0);
    }
}

// Frames asked for scaled are kept once the clip went round, and the frames passed over are then not
// decoded: whatever the order of passing over and asking, each call hands out the frame it is at.
TEST(ClipFrames, PassingOverAndAskingKeepTheirPlaceRoundAfterRound)
{
    const QString path = qmtest::makeTempDir(QStringLiteral("clip")) + QStringLiteral("/four.mp4");
    ASSERT_TRUE(mediatest::write(path, std::nullopt, mediatest::Video{64, 48, 4, 0}));
    ClipFrames clip;
    ASSERT_TRUE(clip.open(clipFramesBytes(path)));
    // Each step: frames passed over, then the frame asked for (at `size`) and the frame it must be.
    struct Step {
        int passOver;
        QSize size;
        int frame;
    };
    const QSize up(128, 96);
    const Step steps[] = {
        {0, up, 0}, {1, up, 2}, {1, up, 0}, {1, up, 2},   // round one, then kept frames
        {1, up, 0}, {0, up, 1},                            // a frame not kept: decoded from its place
        {0, up, 2}, {0, up, 3}, {2, up, 2}, {3, up, 2},    // every frame kept by now
        {0, {}, 3}, {0, QSize(32, 24), 0}, {1, up, 2},     // the clip's own size; smaller
    };
    int at = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(at++);
        for (int i = 0; i < step.passOver; ++i)
            ASSERT_TRUE(clip.skip());
        const QImage grey = clip.next(step.size);
        ASSERT_EQ(grey.size(), step.size.isEmpty() ? QSize(64, 48) : step.size);
        EXPECT_NEAR(clipFramesMean(grey), (60 + 10 * step.frame - 16) * 255 / 219.0, 2.0);
    }
}

TEST(ClipFrames, BytesThatAreNoClipOpenToNothing)
{
    const QString wav = qmtest::makeTempDir(QStringLiteral("clip")) + QStringLiteral("/tone.wav");
    ASSERT_TRUE(mediatest::write(wav, mediatest::clicks(120, 8000, 1)));
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", {}},
        {"text", QByteArray("not a clip at all\n").repeated(40)},
        {"sound only", clipFramesBytes(wav)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClipFrames clip;
        EXPECT_FALSE(clip.open(c.bytes));
        EXPECT_TRUE(clip.next().isNull());
    }
}

} // namespace
