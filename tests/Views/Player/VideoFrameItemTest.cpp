// A film's picture in a window drawn by the software renderer: the player's picture is our painted
// item, a player accepts it as its output, and a frame handed to its sink shows letterboxed (the
// film's colour in the middle, black above and below). The letterbox's geometry as a table.

#include "VideoFrameItem.h"

#include "Core/Media/QtPlayerBackend.h"
#include "support/QmlWindow.h"
#include "support/TestSupport.h"

#include <QImage>
#include <QMediaPlayer>
#include <QQuickItem>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>

#include <gtest/gtest.h>

#include <cstring>

using namespace qm;
using namespace std::chrono_literals;

namespace {

TEST(VideoFrameItem, LetterboxKeepsTheAspectCentred)
{
    struct Case {
        const char* name;
        QSizeF picture, area;
        QRectF expected;
    };
    const Case cases[] = {
        {"wide film in a square", {160, 90}, {400, 400}, {0, 87.5, 400, 225}},
        {"tall film in a wide area", {90, 160}, {800, 320}, {310, 0, 180, 320}},
        {"same shape fills", {640, 360}, {1280, 720}, {0, 0, 1280, 720}},
        {"no picture", {0, 0}, {400, 400}, {}},
        {"no room", {160, 90}, {0, 300}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VideoFrameItem::letterbox(c.picture, c.area), c.expected);
    }
}

// A 160x90 frame of one colour, as a decoder hands it over.
QVideoFrame videoFrameItemFrame(QRgb colour)
{
    QVideoFrame frame(QVideoFrameFormat(QSize(160, 90), QVideoFrameFormat::Format_RGBA8888));
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};
    for (int y = 0; y < 90; ++y) {
        uchar* line = frame.bits(0) + y * frame.bytesPerLine(0);
        for (int x = 0; x < 160; ++x) {
            const uchar pixel[4] = {uchar(qRed(colour)), uchar(qGreen(colour)), uchar(qBlue(colour)), 255};
            std::memcpy(line + x * 4, pixel, 4);
        }
    }
    frame.unmap();
    return frame;
}

TEST(VideoFrameItem, SoftwareWindowShowsTheFramesLetterboxed)
{
    QtPlayerBackend::chooseMediaBackend();   // before the window's QML loads Qt Multimedia
    qmtest::QmlWindow w;
    ASSERT_TRUE(w.open("VideoPicture { objectName: \"picture\"; pictureName: \"frames\"; anchors.fill: parent }", {400, 400}))
        << w.error().toStdString();
    ASSERT_EQ(w.window->rendererInterface()->graphicsApi(), QSGRendererInterface::Software);
    QObject* picture = w.item<QObject>("picture");
    ASSERT_NE(picture, nullptr);
    auto* frames = qobject_cast<VideoFrameItem*>(picture->property("output").value<QObject*>());
    ASSERT_NE(frames, nullptr) << "the software window's picture is not the painted one";
    EXPECT_EQ(frames->objectName(), QStringLiteral("frames"));

    QMediaPlayer player;
    player.setVideoOutput(frames);
    ASSERT_EQ(player.videoSink(), frames->videoSink());

    const QVideoFrame red = videoFrameItemFrame(qRgb(230, 20, 20));
    ASSERT_TRUE(red.isValid());
    frames->videoSink()->setVideoFrame(red);
    ASSERT_TRUE(qmtest::waitUntil([&] {
        const QImage shot = w.window->grabWindow();
        if (shot.isNull())
            return false;
        const QColor middle = shot.pixelColor(200, 200), above = shot.pixelColor(200, 40), below = shot.pixelColor(200, 360);
        return middle.red() > 200 && middle.green() < 60 && above.red() < 30 && below.red() < 30;
    }, 20s)) << "the frame never showed letterboxed";
}

} // namespace
