// Playback and the preview in the program's own window, built by the wiring main makes: a double
// click on a song the test wrote reaches the player (which plays it, or, where no sound device
// exists, says so in the window's notice and rests idle; never hangs), and Space previews the
// selected file in the sheet and closes it again.
#include "App/AppDelegate.h"
#include "App/KeyWindowTracker.h"
#include "App/LaunchIntent.h"
#include "App/MenuBarController.h"
#include "App/ShellWiring.h"
#include "Core/Browser/Browser.h"
#include "Core/IndexService/StorageIndex.h"
#include "Core/Media/PlayerEngine.h"
#include "Core/Media/QtPlayerBackend.h"
#include "Core/Operations/FileOperationQueue.h"
#include "Core/Settings/AppSettings.h"
#include "Core/Stores/ControlPanelStore.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtEndian>

#include <cmath>

using namespace qm;
using namespace std::chrono_literals;

namespace {

// Searches depth first. A match that is hidden does not end the search: its children and later
// siblings are still looked at. isVisible() is also false under a hidden parent, so nothing inside
// a closed part of the window is returned. Gives null when nothing matches.
QQuickItem* playbackWindowFindShown(QQuickItem* under, const QString& name)
{
    for (QQuickItem* child : under->childItems()) {
        if (child->objectName() == name && child->isVisible())
            return child;
        if (QQuickItem* found = playbackWindowFindShown(child, name))
            return found;
    }
    return nullptr;
}

// A 16-bit mono PCM WAV of a 440 Hz tone.
QByteArray playbackWindowWav(double seconds, int rate = 8000)
{
    // With the 3.0 seconds SetUp asks for and the default rate this is 24000 frames, so 48000
    // bytes of samples. The array starts uninitialized because the loop writes both bytes of each
    // frame.
    const int frames = int(seconds * rate);
    QByteArray data(frames * 2, Qt::Uninitialized);
    for (int i = 0; i < frames; ++i)
        qToLittleEndian<qint16>(qint16(8000 * std::sin(2 * M_PI * 440 * i / rate)), data.data() + 2 * i);
    QByteArray out("RIFF");
    // WAV numbers are little-endian, so they are converted explicitly and do not depend on the
    // machine's byte order.
    const auto u32 = [&](quint32 v) { char b[4]; qToLittleEndian(v, b); out.append(b, 4); };
    const auto u16 = [&](quint16 v) { char b[2]; qToLittleEndian(v, b); out.append(b, 2); };
    // The RIFF size leaves out its own field and the tag before it: 36 bytes of header follow,
    // plus the samples, which makes 48036 for 48000 bytes of data.
    u32(36 + data.size());
    out.append("WAVEfmt ");
    // The 16-byte format block in its fixed order: PCM, one channel, frames per second, bytes per
    // second (16000 at 8000 Hz), bytes per frame, bits per sample.
    u32(16); u16(1); u16(1); u32(rate); u32(rate * 2); u16(2); u16(16);
    out.append("data");
    u32(data.size());
    return out + data;
}

class PlaybackWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Symbolic links in the temporary path are resolved first, because rowOf and the player
        // check compare whole paths as plain strings.
        folder = QFileInfo(qmtest::makeTempDir(QStringLiteral("playback"))).canonicalFilePath();
        ASSERT_TRUE(qmtest::writeFile(folder + "/tone.wav", playbackWindowWav(3.0)));
        ASSERT_TRUE(qmtest::writeFile(folder + "/notes.txt", "first line of the notes\n"));
        // These objects are shared by the whole process, so they are set before the launch,
        // whatever an earlier test left in them.
        AppSettings::shared().setHasCompletedFirstLaunch(true);
        AppSettings::shared().setOpenDashboardOnLaunch(false);
        ControlPanelStore::shared().setOpen(false);
        delegate = std::make_unique<AppDelegate>(wireApplication());   // as main wires the program
        delegate->exitEventLoop = [] {};
        ASSERT_TRUE(delegate->launch({QStringLiteral("quillmoor"), folder}, folder));
        window = delegate->mainWindow();
        ASSERT_NE(window, nullptr);
        window->resize(1280, 800);
        window->requestActivate();
        // Key clicks go to the item with focus, so the window has to be active before a test sends
        // Space.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window, 5000));
        // The two files written above are the whole listing. Waiting for both keeps a test from
        // looking for rows too early.
        ASSERT_TRUE(qmtest::waitUntil([] { return Browser::shared().visibleItems().size() == 2; }, 10s));
    }
    void TearDown() override
    {
        PlayerEngine::shared().stop();
        // A failed assertion in SetUp can leave no delegate, and gtest still runs TearDown then.
        // The shared objects below are dropped only after the delegate is gone.
        if (delegate)
            delegate->willTerminate();
        delegate.reset();
        StorageIndex::dropShared();
        MenuBarController::resetShared();
        KeyWindowTracker::resetShared();
        LaunchIntent::resetShared();
    }
    // Finds the list row whose model carries the file's full path. Gives null while the list or
    // the row is not there yet, so callers poll it.
    QQuickItem* rowOf(const QString& name) const
    {
        const QString path = folder + "/" + name;
        std::function<QQuickItem*(QQuickItem*)> find = [&](QQuickItem* under) -> QQuickItem* {
            for (QQuickItem* child : under->childItems()) {
                // An item without a "model" property gives a null pointer here and is passed over,
                // though its children are still searched.
                const auto* model = child->property("model").value<QObject*>();
                if (child->isVisible() && model && model->property("path").toString() == path)
                    return child;
                if (QQuickItem* found = find(child))
                    return found;
            }
            return nullptr;
        };
        QQuickItem* list = playbackWindowFindShown(window->contentItem(), QStringLiteral("fileList"));
        return list ? find(list) : nullptr;
    }
    QPoint centre(QQuickItem* item) const { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint(); }

    QString folder;
    std::unique_ptr<AppDelegate> delegate;
    QQuickWindow* window = nullptr;
};

} // namespace

TEST_F(PlaybackWindow, ADoubleClickedSongPlaysOrTheWindowSaysWhyNot)
{
    // The wait below also ends on a notice, so one left from earlier would be taken for this
    // song's result.
    FileOperationQueue::shared().setNotice(std::nullopt);
    QQuickItem* row = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (row = rowOf(QStringLiteral("tone.wav"))) != nullptr; }, 5s));
    QTest::mouseDClick(window, Qt::LeftButton, {}, centre(row));
    PlayerEngine& player = PlayerEngine::shared();
    // The clock must pass 0.2 s, which shows that playback advances and not just that it was
    // requested. The tone lasts 3 s, which leaves time for the pause below.
    ASSERT_TRUE(qmtest::waitUntil([&] {
        return (player.isPlaying() && player.clock().currentTime() > 0.2) || FileOperationQueue::shared().notice().has_value();
    }, 30s));
    if (const auto notice = FileOperationQueue::shared().notice()) {
        // No sound device here: one clear notice in the window, and the player idle.
        EXPECT_EQ(notice->title, PlayerEngine::failureTitle());
        EXPECT_EQ(notice->details, QtPlayerBackend::noSoundDevice());
        EXPECT_FALSE(player.hasCurrent());
        EXPECT_TRUE(qmtest::waitUntil([&] { return playbackWindowFindShown(window->contentItem(), QStringLiteral("noticeDialog")); }, 5s));
        return;
    }
    // Playing: the transport shows the song; Space pauses it.
    EXPECT_EQ(player.currentPath(), folder + "/tone.wav");
    EXPECT_TRUE(qmtest::waitUntil([&] { return playbackWindowFindShown(window->contentItem(), QStringLiteral("playerDeck")); }, 5s));
    // The key click is delivered before the call returns and the next check does not wait, so the
    // pause has to take effect while the key is handled.
    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_FALSE(player.isPlaying());
}

TEST_F(PlaybackWindow, SpacePreviewsTheSelectedFileAndClosesTheSheet)
{
    QQuickItem* row = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (row = rowOf(QStringLiteral("notes.txt"))) != nullptr; }, 5s));
    QTest::mouseClick(window, Qt::LeftButton, {}, centre(row));
    // The preview follows the selection, so Space is sent only once the click has selected exactly
    // one file.
    ASSERT_TRUE(qmtest::waitUntil([] { return Browser::shared().selectedURLs().size() == 1; }, 5s));
    QTest::keyClick(window, Qt::Key_Space);
    QQuickItem* sheet = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (sheet = playbackWindowFindShown(window->contentItem(), QStringLiteral("previewSheet"))) != nullptr; }, 5s));
    EXPECT_TRUE(qmtest::waitUntil([&] { return playbackWindowFindShown(window->contentItem(), QStringLiteral("previewText")) != nullptr; }, 5s));
    QQuickItem* name = playbackWindowFindShown(window->contentItem(), QStringLiteral("previewName"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->property("text").toString(), QStringLiteral("notes.txt"));
    // The same key closes the sheet. The wait accepts a sheet that is hidden as well as one that
    // is destroyed, since the search skips hidden items.
    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_TRUE(qmtest::waitUntil([&] { return !playbackWindowFindShown(window->contentItem(), QStringLiteral("previewSheet")); }, 5s));
}
