// The transport bar, the video overlay and the preview sheet on screen (offscreen platform) over a
// player engine driving a fake player: the bar's two faces, its symbols and level bars, a drag of
// the position that seeks once, the overlay's facts and Escape, and the sheet's body by kind.

#include "FakePlayerBackend.h"
#include "PlayerBarModel.h"
#include "PreviewSheetModel.h"

#include "Core/Media/PlayerEngine.h"
#include "Core/Media/QtPlayerBackend.h"
#include "Core/Thumbnails/ThumbnailRenderer.h"
#include "support/QmlWindow.h"
#include "support/TestSupport.h"

#include <QMediaPlayer>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace qm;
using mediatest::FakePlayerBackend;

namespace {

// Describes a file without creating one: the path under /media is only text, and the media facts
// are filled in here instead of being read from a file. Picture size, frame rate, codec and bit
// rate are set for videos only, so an audio item reaches the views without them.
FileItem playerViewsItem(const QString& name, FileKind kind, double duration)
{
    FileItem item;
    item.path = QStringLiteral("/media/") + name;
    item.name = name;
    item.kind = kind;
    MediaInfo info;
    info.duration = duration;
    info.sampleRate = 44100;
    info.artist = QStringLiteral("The Quiet");
    if (kind == FileKind::video) {
        info.pixelWidth = 1920;
        info.pixelHeight = 1080;
        info.frameRate = 29.97;
        info.codec = QStringLiteral("H264");
        info.bitRate = 2345678;
    }
    item.media = info;
    return item;
}

// An engine on a fake player that every new bar and overlay reads.
struct PlayerViewsRig {
    // The engine's unique_ptr owns the fake; this raw pointer only lets a test drive it. It must
    // stay declared above engine, because members are built in declaration order and engine's
    // initialiser reads it.
    FakePlayerBackend* fake = new FakePlayerBackend;
    PlayerEngine engine{std::unique_ptr<PlayerBackend>(fake)};
    // Bars and overlays find the engine through this default, so a test declares the rig before
    // its window. Locals are destroyed in reverse order, so the window and its items go before the
    // engine they read.
    PlayerViewsRig() { PlayerBarModel::setDefaultEngine(&engine); }
    // The body runs before the members are destroyed, so the default is cleared while the engine
    // still exists.
    ~PlayerViewsRig() { PlayerBarModel::setDefaultEngine(nullptr); }
};

// A name that is not found gives "(missing)" instead of a null dereference, so the comparison
// fails with a readable text.
QString playerViewsText(const qmtest::QmlWindow& w, const char* name)
{
    QQuickItem* item = w.item<QQuickItem>(name);
    return item ? item->property("text").toString() : QStringLiteral("(missing)");
}

// Gives the window position at the fraction fx of the item's width, halfway down: 0 is the left
// edge, 0.5 the middle. The result is rounded to whole pixels. The item must not be null.
QPoint playerViewsPoint(QQuickItem* item, double fx)
{
    return item->mapToScene(QPointF(item->width() * fx, item->height() / 2)).toPoint();
}

} // namespace

TEST(PlayerBar, SymbolsLevelBarsAndFactTexts)
{
    struct VolumeCase { bool muted; double volume; const char* symbol; };
    // The level picks the symbol unless mute overrides it: 0.9 shows two waves, but the slashed
    // speaker when muted. An unmuted 0.005 is slashed as well, so a level just above zero already
    // counts as silent.
    const VolumeCase volumes[] = {
        {false, 0.005, "speaker.slash.fill"}, {false, 0.2, "speaker.fill"}, {false, 0.5, "speaker.wave.1.fill"},
        {false, 0.9, "speaker.wave.2.fill"}, {true, 0.9, "speaker.slash.fill"},
    };
    for (const VolumeCase& c : volumes) {
        SCOPED_TRACE(c.volume);
        EXPECT_EQ(PlayerBarModel::volumeSymbolFor(c.muted, c.volume), QString::fromLatin1(c.symbol));
    }
    // Six bars in a width of 30 stand 5.6 apart, so bar 3 starts at 3 × 5.6 = 16.8 and the last at
    // 28, which leaves 2 for the bar itself.
    const double xs[] = {0, 5.6, 11.2, 16.8, 22.4, 28};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(PlayerBarModel::pulseBarX(i, 30), xs[i], 1e-9) << i;
    // The rate is rounded to a whole number, so 29.97 reads as 30.
    EXPECT_EQ(PlayerBarModel::frameRateText(29.97), QStringLiteral("30 fps"));
    // Megabits are decimal here: 2345678 / 1000000 = 2.35, cut to one digit as 2.3.
    EXPECT_EQ(PlayerBarModel::bitRateText(2345678), QStringLiteral("2.3 Mbit/s"));
}

TEST(PlayerBar, ShowsTheTopBarUntilSomethingPlaysThenTheTransport)
{
    PlayerViewsRig rig;
    qmtest::QmlWindow w;
    ASSERT_TRUE(w.open("PlayerBar { objectName: \"bar\"; width: 1200 }", {1200, 80})) << w.error().toStdString();
    QQuickItem* bar = w.item<QQuickItem>("bar");
    ASSERT_TRUE(bar);
    EXPECT_FALSE(w.item<QQuickItem>("playerDeck")->isVisible());
    EXPECT_TRUE(w.item<QQuickItem>("topBar")->isVisible());

    const FileItem film = playerViewsItem(QStringLiteral("trip.mp4"), FileKind::video, 200);
    rig.engine.play(film, {film});
    EXPECT_TRUE(w.item<QQuickItem>("playerDeck")->isVisible());
    EXPECT_EQ(bar->implicitHeight(), 75.0);
    EXPECT_EQ(playerViewsText(w, "playerTitle"), QStringLiteral("trip.mp4"));
    // 200 seconds are 3 × 60 + 20.
    EXPECT_EQ(playerViewsText(w, "playerTotal"), QStringLiteral("3:20"));
    // The fake has reported no time yet, so the elapsed text is a placeholder and not 0:00.
    EXPECT_EQ(playerViewsText(w, "playerElapsed"), QStringLiteral("--:--"));
    EXPECT_TRUE(w.item<QQuickItem>("playerVideo")->isVisible());
    // The symbol shows what a click would do, so a playing film shows pause.
    EXPECT_EQ(w.item<QQuickItem>("playerPlayPause")->property("symbol").toString(), QStringLiteral("pause.fill"));

    // The play button pauses; mute shows the slashed speaker; close returns the top bar.
    QTest::mouseClick(w.window.get(), Qt::LeftButton, {}, playerViewsPoint(w.item<QQuickItem>("playerPlayPause"), 0.5));
    EXPECT_FALSE(rig.engine.isPlaying());
    EXPECT_EQ(w.item<QQuickItem>("playerPlayPause")->property("symbol").toString(), QStringLiteral("play.fill"));
    QTest::mouseClick(w.window.get(), Qt::LeftButton, {}, playerViewsPoint(w.item<QQuickItem>("playerMute"), 0.5));
    EXPECT_TRUE(rig.engine.isMuted());
    EXPECT_EQ(w.item<QQuickItem>("playerMute")->property("symbol").toString(), QStringLiteral("speaker.slash.fill"));
    QTest::mouseClick(w.window.get(), Qt::LeftButton, {}, playerViewsPoint(w.item<QQuickItem>("playerClose"), 0.5));
    // Closing drops the current item altogether, unlike the pause above, which keeps the deck on
    // screen.
    EXPECT_FALSE(rig.engine.hasCurrent());
    EXPECT_FALSE(w.item<QQuickItem>("playerDeck")->isVisible());
}

TEST(PlayerBar, ADragShowsThePositionAndSeeksOnceWhenItEnds)
{
    PlayerViewsRig rig;
    qmtest::QmlWindow w;
    ASSERT_TRUE(w.open("PlayerBar { objectName: \"bar\"; width: 1200 }", {1200, 80})) << w.error().toStdString();
    const FileItem song = playerViewsItem(QStringLiteral("song.mp3"), FileKind::audio, 200);
    rig.engine.play(song, {song});
    // Gives the bar a known position, 20 s, that differs from every place the drag visits.
    rig.fake->time(20);
    QQuickItem* scrub = w.item<QQuickItem>("playerScrub");
    // A pointer lands on whole pixels. At 260 px for 200 s one pixel is about 0.77 s, so the
    // rounding stays inside the one second allowed for the seek below.
    ASSERT_TRUE(scrub && scrub->width() >= 260);

    // The press lands in the middle and the move goes on to three quarters, so the checks pass
    // only if the position follows the move: 0.75 × 200 s = 150 s, shown as 2:30.
    QTest::mousePress(w.window.get(), Qt::LeftButton, {}, playerViewsPoint(scrub, 0.5));
    QTest::mouseMove(w.window.get(), playerViewsPoint(scrub, 0.75));
    EXPECT_TRUE(rig.engine.isScrubbing());
    EXPECT_EQ(playerViewsText(w, "playerElapsed"), QStringLiteral("2:30"));
    rig.fake->time(21);   // the player plays on meanwhile; the bar keeps the dragged place
    EXPECT_EQ(playerViewsText(w, "playerElapsed"), QStringLiteral("2:30"));
    // Up to here the drag has changed only what is shown; the player has not been asked to move.
    EXPECT_TRUE(rig.fake->seeks.isEmpty());
    QTest::mouseRelease(w.window.get(), Qt::LeftButton, {}, playerViewsPoint(scrub, 0.75));
    // Stops the test on a wrong count, because first() needs a list that is not empty.
    ASSERT_EQ(rig.fake->seeks.size(), 1);
    EXPECT_NEAR(rig.fake->seeks.first(), 150, 1.0);
    EXPECT_FALSE(rig.engine.isScrubbing());
    // Dragging must not leave the player paused.
    EXPECT_TRUE(rig.engine.isPlaying());
}

TEST(VideoOverlay, ShowsTheFilmsFactsAndEscapeMinimises)
{
    PlayerViewsRig rig;
    // The player exists before any overlay does: the overlay made later still gets its picture.
    QtPlayerBackend::chooseMediaBackend();
    // Constructed only after chooseMediaBackend has run, so the choice is in place before this
    // test makes its first Qt Multimedia object.
    QMediaPlayer player;
    // Set before play and before the window opens, so the overlay has to pick up a player that
    // already exists.
    rig.fake->video = &player;
    const FileItem film = playerViewsItem(QStringLiteral("trip.mp4"), FileKind::video, 200);
    rig.engine.play(film, {film});
    qmtest::QmlWindow w;
    ASSERT_TRUE(w.open("VideoOverlay { objectName: \"overlay\"; anchors.fill: parent }", {900, 600})) << w.error().toStdString();
    EXPECT_EQ(playerViewsText(w, "videoTitle"), QStringLiteral("trip.mp4"));
    const QString facts = playerViewsText(w, "videoFacts");
    EXPECT_TRUE(facts.contains(QStringLiteral("1920 × 1080")));
    EXPECT_TRUE(facts.contains(QStringLiteral("30 fps")));
    EXPECT_TRUE(facts.contains(QStringLiteral("2.3 Mbit/s")));
    // The overlay itself connected its picture item to the player; the test never calls
    // setVideoOutput.
    EXPECT_EQ(player.videoOutput(), w.item<QObject>("videoPicture"));
    rig.fake->time(4);
    QTest::mouseClick(w.window.get(), Qt::LeftButton, {}, playerViewsPoint(w.item<QQuickItem>("videoBack"), 0.5));
    // Going back from 4 s ends at exactly 0, not at a negative time.
    EXPECT_EQ(rig.engine.clock().currentTime(), 0.0);

    // Checked first, since the false after Escape would prove nothing if the overlay were already
    // hidden.
    ASSERT_TRUE(rig.engine.showVideo());
    QTest::keyClick(w.window.get(), Qt::Key_Escape);
    EXPECT_FALSE(rig.engine.showVideo());
    // Escape only puts the picture away; the film plays on.
    EXPECT_TRUE(rig.engine.isPlaying());
}

TEST(PreviewSheet, EachKindGetsItsBody)
{
    // Pictures are drawn by the renderer the sheet is given; the real one is the helper process.
    struct PreviewSheetFakeRenderer : ThumbnailRenderer {
        // Collects each path handed to the renderer, so the test can tell which files were drawn.
        QStringList asked;
        // Answers before it returns, on the caller's thread, with a plain image half as high as it
        // is wide. No file is read, so the path does not have to hold a real picture.
        void render(const QString& path, int side, CancelToken, Done done) override
        {
            asked.append(path);
            QImage image(side, side / 2, QImage::Format_RGB32);
            image.fill(Qt::darkCyan);
            done(image);
        }
    };
    auto renderer = std::make_shared<PreviewSheetFakeRenderer>();
    // Set before the window opens, so the sheet's model draws with the fake.
    PreviewSheetModel::setDefaultRenderer(renderer);
    const QString folder = qmtest::makeTempDir(QStringLiteral("preview"));
    ASSERT_TRUE(qmtest::writeFile(folder + "/notes.txt", QByteArray("first line\nsecond line\n")));
    // Only the start looks like a PNG. That is enough here, because the fake renderer never opens
    // the file.
    ASSERT_TRUE(qmtest::writeFile(folder + "/photo.png", QByteArray("\x89PNG\r\n\x1a\n not really", 20)));
    ASSERT_TRUE(qmtest::writeFile(folder + "/blob.bin", QByteArray(100, '\0')));
    ASSERT_TRUE(qmtest::writeFile(folder + "/main.cpp", QByteArray("int main() {}\n")));

    struct Case { const char* file; const char* body; const char* symbol; };
    // The symbol can differ where the body is the same, as for notes.txt and main.cpp. gone.txt is
    // never written: despite its ending it gets the facts and the plain document symbol.
    const Case cases[] = {
        {"notes.txt", "text", "doc.text.fill"},
        {"main.cpp", "text", "chevron.left.forwardslash.chevron.right"},
        {"photo.png", "picture", "photo.fill"},
        {"blob.bin", "facts", "doc.fill"},
        {"gone.txt", "facts", "doc.fill"},
    };
    qmtest::QmlWindow w;
    ASSERT_TRUE(w.open("PreviewSheet { objectName: \"sheet\"; anchors.fill: parent }", {880, 620})) << w.error().toStdString();
    QQuickItem* sheet = w.item<QQuickItem>("sheet");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // One sheet takes all the paths in turn, so each case also checks that nothing of the
        // previous file remains.
        sheet->setProperty("path", folder + QLatin1Char('/') + QLatin1String(c.file));
        auto* model = sheet->property("model").value<PreviewSheetModel*>();
        ASSERT_TRUE(model);
        // Body and symbol are compared only once loading has ended.
        ASSERT_TRUE(qmtest::waitUntil([&] { return !model->loading(); }));
        EXPECT_EQ(model->body(), QString::fromLatin1(c.body));
        EXPECT_EQ(model->symbol(), QString::fromLatin1(c.symbol));
        if (model->body() == QLatin1String("text")) {
            EXPECT_TRUE(w.item<QQuickItem>("previewText")->isVisible());
        }
    }
    // Exactly one request: text files, the binary and the missing file never reach the renderer,
    // and the picture is asked for once.
    EXPECT_EQ(renderer->asked, QStringList{folder + "/photo.png"});
    // Relies on gone.txt being the last case; a missing file still shows its name.
    EXPECT_EQ(playerViewsText(w, "previewName"), QStringLiteral("gone.txt"));

    // Space closes it (Escape comes through the window's presenter and the sheet host).
    QSignalSpy closed(sheet, SIGNAL(closed()));
    // Key events go to the item with focus, so the sheet needs it before Space is sent.
    sheet->forceActiveFocus();
    QTest::keyClick(w.window.get(), Qt::Key_Space);
    EXPECT_EQ(closed.count(), 1);
    PreviewSheetModel::setDefaultRenderer(nullptr);
}

TEST(PreviewSheetModel, ReadsAtMostTheFirstMebibyteOfARegularFileOnly)
{
    const QString folder = qmtest::makeTempDir(QStringLiteral("previewtext"));
    // 5000 bytes over the limit, so a result of exactly kTextLimit shows that the rest was cut off
    // and the file not refused.
    ASSERT_TRUE(qmtest::writeFile(folder + "/big.log", QByteArray(PreviewSheetModel::kTextLimit + 5000, 'x')));
    const auto big = PreviewSheetModel::readText(folder + "/big.log");
    ASSERT_TRUE(big);
    EXPECT_EQ(big->size(), PreviewSheetModel::kTextLimit);
    // A plain blocking open of a pipe for reading waits until a writer comes, and none does here.
    // readText therefore has to turn it away without such a wait, or the test would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + "/pipe.txt").constData(), 0600), 0);
    EXPECT_FALSE(PreviewSheetModel::readText(folder + "/pipe.txt"));   // returns at once, nothing
    EXPECT_FALSE(PreviewSheetModel::readText(folder + "/missing.txt"));
}
