// The player engine on a fake player: the queue, shuffle, repeat, previous, seeking with its
// generation, stop, the end of a track, failures as the one notice, stale player events, and what
// it publishes as NowPlaying. Then the real player on a WAV the test writes, where a sound device
// exists.

#include "FakePlayerBackend.h"
#include "MediaFixtures.h"

#include "Core/Media/NowPlaying.h"
#include "Core/Media/PlayerEngine.h"
#include "Core/Media/QtPlayerBackend.h"
#include "Core/Operations/FileOperationQueue.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QVideoSink>
#include <QAudioOutput>
#include <QMediaPlayer>
#include <QFileInfo>

#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace qm;
using mediatest::FakePlayerBackend;

namespace {

// The item gets media facts only when a duration or a title is given. Without them the media field
// stays empty, as for a file not probed yet, and the engine has to manage with the name alone.
FileItem engineItem(const QString& name, FileKind kind = FileKind::audio, double duration = 0, std::optional<QString> title = {})
{
    FileItem item;
    item.path = QStringLiteral("/music/") + name;
    item.name = name;
    item.kind = kind;
    if (duration > 0 || title) {
        MediaInfo info;
        info.duration = duration;
        info.title = title;
        item.media = info;
    }
    return item;
}

// An engine on a fake player, with the auto-play setting and the random draw in the test's hands.
// Three songs of 100 seconds each are ready to be queued.
struct EngineRig {
    // The engine owns the fake through the unique_ptr on the next line; this pointer is for
    // looking in and is good while the engine lives. It has to stay declared above the engine,
    // which is built from it.
    FakePlayerBackend* fake = new FakePlayerBackend;
    PlayerEngine engine{std::unique_ptr<PlayerBackend>(fake)};
    bool autoPlayNext = true;
    // Returned for each random draw, whatever range the engine asks for, which makes shuffling
    // predictable.
    int draw = 0;
    int stateCalls = 0;
    QList<FileItem> songs{engineItem("a.mp3", FileKind::audio, 100), engineItem("b.mp3", FileKind::audio, 100),
                          engineItem("c.mp3", FileKind::audio, 100)};
    EngineRig()
    {
        engine.setAutoPlayNext([this] { return autoPlayNext; });
        engine.setRandom([this](int) { return draw; });
        engine.addStateListener([this] { ++stateCalls; });
        // The notice belongs to a queue shared by the whole program, so one left by an earlier
        // test would still be there.
        FileOperationQueue::shared().setNotice(std::nullopt);
    }
    QString currentName() const { return engine.current() ? engine.current()->name : QStringLiteral("(none)"); }
};

// The program's real player, going on to the next entry at the end of a track, with no notice shown.
std::unique_ptr<PlayerEngine> engineOverQt()
{
    QtPlayerBackend::chooseMediaBackend();
    auto engine = std::make_unique<PlayerEngine>(std::make_unique<QtPlayerBackend>());
    engine->setAutoPlayNext([] { return true; });
    FileOperationQueue::shared().setNotice(std::nullopt);
    return engine;
}

} // namespace

TEST(PlayerEngine, PlayKeepsTheAudioAndVideoOfTheListAndStartsTheChosenEntry)
{
    const FileItem photo = engineItem("p.jpg", FileKind::image);
    const FileItem film = engineItem("f.mp4", FileKind::video);
    struct Case { const char* name; FileItem item; QList<FileItem> list; QStringList queue; QString started; };
    const FileItem a = engineItem("a.mp3");
    const FileItem b = engineItem("b.mp3");
    // The queue is the list without its images and documents. If nothing is left, it is the chosen
    // item alone. If the chosen item is not in what is left, playing starts at the first entry:
    // photo in {photo, a, b} starts a.mp3.
    const Case cases[] = {
        {"the chosen song in a mixed list", b, {photo, a, film, b}, {"a.mp3", "f.mp4", "b.mp3"}, "b.mp3"},
        {"images and documents only: the item alone", photo, {photo, engineItem("d.pdf", FileKind::document)}, {"p.jpg"}, "p.jpg"},
        {"a list without the item: its first playable", b, {photo, a}, {"a.mp3"}, "a.mp3"},
        {"an image in a list with songs: the first song", photo, {photo, a, b}, {"a.mp3", "b.mp3"}, "a.mp3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineRig rig;
        rig.engine.play(c.item, c.list);
        QStringList names;
        for (const FileItem& i : rig.engine.queue()) names.append(i.name);
        EXPECT_EQ(names, c.queue);
        EXPECT_EQ(rig.currentName(), c.started);
        // Both sides are asked, since the engine could believe it is playing without having told
        // the player.
        EXPECT_TRUE(rig.engine.isPlaying());
        EXPECT_TRUE(rig.fake->playing);
    }
}

TEST(PlayerEngine, NextAtTheEndFollowsRepeatAndShuffle)
{
    struct Case { const char* name; RepeatMode repeat; bool shuffle; int queueSize; QString current; bool playing; int loads; };
    // The last column counts loads, the first play included. 1 means next() kept the loaded item
    // and only went back to 0; 2 means it loaded again, even when shuffle picks the same song from
    // a queue of one.
    const Case cases[] = {
        {"off: rests paused at 0 on the last", RepeatMode::off, false, 3, "c.mp3", false, 1},
        {"one: rests too", RepeatMode::one, false, 3, "c.mp3", false, 1},
        {"all: the first entry", RepeatMode::all, false, 3, "a.mp3", true, 2},
        {"shuffle of one: the same entry again from 0", RepeatMode::off, true, 1, "c.mp3", true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineRig rig;
        // The queue of one holds the third song, so that c.mp3 is the current and last entry in
        // all the cases.
        const QList<FileItem> queue = c.queueSize == 1 ? QList<FileItem>{rig.songs[2]} : rig.songs;
        rig.engine.play(rig.songs[2], queue);
        rig.engine.setRepeatMode(c.repeat);
        rig.engine.setShuffle(c.shuffle);
        // Moves the clock off 0, so that the 0 expected below can only come from next().
        rig.fake->time(40);
        rig.engine.next();
        EXPECT_EQ(rig.currentName(), c.current);
        EXPECT_EQ(rig.engine.isPlaying(), c.playing);
        EXPECT_EQ(rig.fake->playing, c.playing);
        EXPECT_EQ(rig.engine.clock().currentTime(), 0.0);
        EXPECT_EQ(rig.fake->loads.size(), c.loads);
    }
}

TEST(PlayerEngine, PreviousRestartsOnlyAfterThreeSecondsAndWrapsAtTheStart)
{
    struct Case { const char* name; int start; double at; bool paused; QString current; int index; bool playing; };
    // The limit itself still counts as early: at 3.0 s previous() changes the entry, at 3.1 s it
    // restarts the item. From index 0 it wraps to index 2, though the test sets no repeat mode.
    const Case cases[] = {
        {"3.0 s: the previous entry", 1, 3.0, false, "a.mp3", 0, true},
        {"3.0 s at the first: the last entry", 0, 3.0, false, "c.mp3", 2, true},
        {"3.1 s: back to the start of the item", 1, 3.1, false, "b.mp3", 1, true},
        {"10 s paused: to 0 and still paused", 1, 10, true, "b.mp3", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineRig rig;
        rig.engine.play(rig.songs[c.start], rig.songs);
        rig.fake->time(c.at);
        // Paused after the time is set, so the case shows that a restart moves the position
        // without starting playback.
        if (c.paused)
            rig.engine.togglePlayPause();
        rig.engine.previous();
        EXPECT_EQ(rig.currentName(), c.current);
        EXPECT_EQ(rig.engine.index(), c.index);
        EXPECT_EQ(rig.engine.isPlaying(), c.playing);
        EXPECT_EQ(rig.engine.clock().currentTime(), 0.0);
    }
}

TEST(PlayerEngine, SeekIsClampedToTheItem)
{
    struct Case { const char* name; double duration; double to; double expected; };
    // The range is 0 to the duration: 250 of 100 becomes 100. An unknown duration counts as 0, so
    // 30 becomes 0 as well. NaN is false in every ordering comparison, so it needs a case of its
    // own; it must end at 0.
    const Case cases[] = {
        {"before the start", 100, -5, 0},
        {"past the end", 100, 250, 100},
        {"inside", 100, 42.5, 42.5},
        {"before a duration is known", 0, 30, 0},
        {"not a number", 100, std::nan(""), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineRig rig;
        rig.engine.play(engineItem("x.mp3", FileKind::audio, c.duration), {});
        rig.engine.seek(c.to);
        EXPECT_EQ(rig.engine.clock().currentTime(), c.expected);
        // The player must get the clamped position and not the raw one, and get it once.
        ASSERT_EQ(rig.fake->seeks.size(), 1);
        EXPECT_EQ(rig.fake->seeks.last(), c.expected);
    }
}

TEST(PlayerEngine, OnlyTheNewestSeekEndsSeekingAndTheClockIgnoresThePlayerMeanwhile)
{
    EngineRig rig;
    rig.engine.play(rig.songs[0], rig.songs);
    rig.engine.seek(20);
    // Takes the first seek's completion out of the fake and clears the list, so that it can be run
    // late by hand and finishSeeks() below completes the second seek alone.
    auto first = std::move(rig.fake->seekDone.front());
    rig.fake->seekDone.clear();
    rig.engine.seek(60);
    first();                       // the overtaken seek completes
    EXPECT_TRUE(rig.engine.isSeeking());
    rig.fake->time(21);            // the player still reports the old place
    EXPECT_EQ(rig.engine.clock().currentTime(), 60.0);
    rig.fake->finishSeeks();
    EXPECT_FALSE(rig.engine.isSeeking());
    // With the seek over, the player's times count again. 60.25 is exact in binary, so comparing
    // for equality is fine.
    rig.fake->time(60.25);
    EXPECT_EQ(rig.engine.clock().currentTime(), 60.25);

    // While the user drags, the player's times leave the dragged position alone.
    rig.engine.setScrubbing(true);
    rig.engine.clock().setCurrentTime(80);
    rig.fake->time(61);
    EXPECT_EQ(rig.engine.clock().currentTime(), 80.0);
}

TEST(PlayerEngine, StopUnloadsButKeepsTheQueue)
{
    EngineRig rig;
    rig.engine.play(rig.songs[1], rig.songs);
    rig.fake->time(12);
    // Switched on by hand for a song, so that the check after stop() sees it being cleared.
    rig.engine.setShowVideo(true);
    rig.engine.stop();
    EXPECT_FALSE(rig.engine.hasCurrent());
    EXPECT_FALSE(rig.engine.isPlaying());
    EXPECT_FALSE(rig.engine.showVideo());
    EXPECT_EQ(rig.engine.clock().currentTime(), 0.0);
    EXPECT_EQ(rig.engine.clock().duration(), 0.0);
    EXPECT_EQ(rig.fake->unloads, 1);
    EXPECT_EQ(rig.engine.queue().size(), 3);
    // The place in the queue outlives stop() along with the queue: from b.mp3 at index 1, next()
    // goes to index 2 and loads c.mp3.
    rig.engine.next();
    EXPECT_EQ(rig.currentName(), "c.mp3");
}

TEST(PlayerEngine, TheEndOfATrackFollowsRepeatAndAutoPlay)
{
    struct Case { const char* name; RepeatMode repeat; bool autoPlay; int start; QString current; bool playing; };
    // Repeat one comes before the auto-play setting, so the track restarts even with auto-play
    // off. Auto-play off comes before repeat all, so the last track rests. Only with auto-play on
    // does the choice between off and all matter, and then only at the end of the queue.
    const Case cases[] = {
        {"repeat one, auto-play off: starts again", RepeatMode::one, false, 2, "c.mp3", true},
        {"auto-play off, repeat all: rests at 0", RepeatMode::all, false, 2, "c.mp3", false},
        {"auto-play: the next entry", RepeatMode::off, true, 0, "b.mp3", true},
        {"auto-play at the end with off: rests", RepeatMode::off, true, 2, "c.mp3", false},
        {"auto-play at the end with all: the first", RepeatMode::all, true, 2, "a.mp3", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineRig rig;
        rig.autoPlayNext = c.autoPlay;
        rig.engine.play(rig.songs[c.start], rig.songs);
        rig.engine.setRepeatMode(c.repeat);
        // Close to the full 100 seconds, as at a real end, so the 0 expected below shows that the
        // clock was set back.
        rig.fake->time(99.9);
        rig.fake->end();
        EXPECT_EQ(rig.currentName(), c.current);
        EXPECT_EQ(rig.engine.isPlaying(), c.playing);
        EXPECT_EQ(rig.fake->playing, c.playing);
        EXPECT_EQ(rig.engine.clock().currentTime(), 0.0);
    }
}

TEST(PlayerEngine, AFailureStopsReplacesTheNoticeOnceAndKeepsTheQueue)
{
    EngineRig rig;
    // An unrelated notice is already up, so the test can tell that the failure replaces it and
    // does not merely fill an empty place.
    FileOperationQueue::shared().setNotice(OperationNotice::make(QStringLiteral("Some files were not changed"), {QStringLiteral("x")}));
    rig.engine.play(rig.songs[1], rig.songs);
    // Kept because the fake's current item changes with the next load; events sent with this
    // number later are those of a dropped item.
    const int failedItem = rig.fake->item;
    rig.fake->fail(failedItem);
    const auto notice = FileOperationQueue::shared().notice();
    ASSERT_TRUE(notice.has_value());
    EXPECT_EQ(notice->title, QStringLiteral("Couldn't play that file"));
    EXPECT_EQ(notice->reasons, QStringList{QStringLiteral("b.mp3: this file can't be played.")});
    EXPECT_FALSE(rig.engine.hasCurrent());
    EXPECT_FALSE(rig.engine.isPlaying());
    EXPECT_EQ(rig.engine.queue().size(), 3);
    // The index still points at the song that failed, so next() below goes on to c.mp3 instead of
    // starting over.
    EXPECT_EQ(rig.engine.index(), 1);

    // A second route reporting the same start, and events of the dropped item, change nothing.
    const QUuid shown = notice->id;
    rig.fake->fail(failedItem);
    // Ids are compared, not wording: a second notice with the same words would look equal by its
    // text.
    EXPECT_EQ(FileOperationQueue::shared().notice()->id, shown);
    rig.engine.next();
    rig.fake->fail(failedItem);
    // A late time of the failed song must not move the clock of the song that followed it.
    rig.fake->timeOf(failedItem, 50);
    EXPECT_EQ(rig.currentName(), "c.mp3");
    EXPECT_EQ(rig.engine.clock().currentTime(), 0.0);
    EXPECT_EQ(FileOperationQueue::shared().notice()->id, shown);
}

TEST(PlayerEngine, ViewWritesAndWhatItPublishes)
{
    EngineRig rig;
    // Without an item, play/pause does nothing and tells nobody.
    rig.engine.togglePlayPause();
    EXPECT_FALSE(rig.engine.isPlaying());
    EXPECT_EQ(rig.stateCalls, 0);

    // An equal volume still reaches the player.
    rig.fake->volumes.clear();
    rig.engine.setVolume(0.85);
    EXPECT_EQ(rig.fake->volumes, QList<float>{0.85f});

    // A video shows the overlay; a song after it leaves it shown.
    rig.engine.play(engineItem("f.mp4", FileKind::video, 30), {});
    EXPECT_TRUE(rig.engine.showVideo());
    rig.engine.play(engineItem("s.mp3", FileKind::audio, 30, QStringLiteral("A Song")), {});
    EXPECT_TRUE(rig.engine.showVideo());

    // One shared object, held by reference: the checks below see the engine's changes as they
    // come, without fetching it again.
    const NowPlaying& now = NowPlaying::shared();
    EXPECT_EQ(now.path(), QStringLiteral("/music/s.mp3"));
    EXPECT_EQ(now.title(), QStringLiteral("A Song"));
    EXPECT_EQ(now.duration(), 30.0);
    EXPECT_TRUE(now.playing());
    rig.fake->time(7.5);
    EXPECT_EQ(now.position(), 7.5);
    rig.engine.togglePlayPause();
    EXPECT_FALSE(now.playing());
    // This item has no media facts, so the published title falls back to the file name.
    rig.engine.play(engineItem("untitled.mp3"), {});
    EXPECT_EQ(now.title(), QStringLiteral("untitled.mp3"));
    rig.engine.stop();
    EXPECT_FALSE(now.hasItem());
    EXPECT_EQ(now.title(), QString());
}

TEST(PlayerEngine, RealPlayerPlaysAGeneratedWavToItsEndAndRestsAtZero)
{
    const QString folder = qmtest::makeTempDir();
    const QString path = folder + QStringLiteral("/tone.wav");
    ASSERT_TRUE(mediatest::write(path, mediatest::clicks(120, 8000, 3.0)));
    const auto item = FileItem::make(path);
    ASSERT_TRUE(item);
    const auto owned = engineOverQt();
    PlayerEngine& engine = *owned;
    engine.play(*item, {*item});
    if (!QtPlayerBackend::hasSoundDevice()) {
        // No sound device here: the engine says so and goes idle.
        ASSERT_TRUE(qmtest::waitUntil([&] { return FileOperationQueue::shared().notice().has_value(); }, std::chrono::seconds(20)));
        EXPECT_EQ(FileOperationQueue::shared().notice()->details, QtPlayerBackend::noSoundDevice());
        EXPECT_FALSE(engine.hasCurrent());
        GTEST_SKIP() << "no sound output device";
    }
    // Seeing the clock move first matters: the wait for "not playing" below would otherwise also
    // be met by a player that never started.
    ASSERT_TRUE(qmtest::waitUntil([&] { return engine.clock().currentTime() > 0.5; }, std::chrono::seconds(20)));
    EXPECT_NEAR(engine.clock().duration(), 3.0, 0.1);
    ASSERT_TRUE(qmtest::waitUntil([&] { return !engine.isPlaying(); }, std::chrono::seconds(30)));
    EXPECT_TRUE(engine.hasCurrent());
    EXPECT_EQ(engine.clock().currentTime(), 0.0);
    // Tells an end from a failure, which would also stop playback but leave a notice.
    EXPECT_FALSE(FileOperationQueue::shared().notice().has_value());
}

TEST(PlayerEngine, RealPlayerPlaysAGeneratedFilmToItsEndAndRestsAtZero)
{
    // A film needs no sound device: the real player runs here whatever the machine has.
    const QString path = qmtest::makeTempDir() + QStringLiteral("/clip.mp4");
    mediatest::Video video;
    video.width = 320;
    video.height = 240;
    video.frames = 50;   // 2 s at 25 frames a second
    // No audio is passed, so the film has no sound track and needs no sound device.
    if (!mediatest::write(path, std::nullopt, video))
        GTEST_SKIP() << "this FFmpeg cannot write MPEG-4 video";
    const auto item = FileItem::make(path);
    ASSERT_TRUE(item);
    const auto owned = engineOverQt();
    PlayerEngine& engine = *owned;
    FileItem film = *item;
    // Set by hand, so the engine treats the clip as a film whatever kind FileItem::make gave it.
    film.kind = FileKind::video;
    // A picture shown, then taken away (minimised to the bar): the film plays on regardless.
    {
        QVideoSink picture;
        // The output is attached before play() and taken away before the block ends. The sink is a
        // local object, and the player must not be left pointing at it once it is gone.
        engine.videoSource()->setProperty("videoOutput", QVariant::fromValue<QObject*>(&picture));
        engine.play(film, {film});
        engine.videoSource()->setProperty("videoOutput", QVariant::fromValue<QObject*>(nullptr));
    }
    EXPECT_TRUE(engine.showVideo());
    // Also ends on a notice, so a failure is reported at once by the next check and does not use
    // up the 20 seconds.
    ASSERT_TRUE(qmtest::waitUntil([&] { return engine.clock().currentTime() > 0.3 || FileOperationQueue::shared().notice(); },
                                  std::chrono::seconds(20)));
    // The text after << is evaluated only when the check fails, and then there is a notice to
    // read.
    ASSERT_FALSE(FileOperationQueue::shared().notice().has_value()) << FileOperationQueue::shared().notice()->body().toStdString();
    EXPECT_NEAR(engine.clock().duration(), 2.0, 0.1);
    ASSERT_TRUE(qmtest::waitUntil([&] { return !engine.isPlaying(); }, std::chrono::seconds(30)));
    EXPECT_TRUE(engine.hasCurrent());
    EXPECT_EQ(engine.clock().currentTime(), 0.0);
}

// Two files the player cannot play, one with the wrong content and one that would block whoever
// opens it. Each has to end in the failure notice with no current entry.
TEST(PlayerEngine, RealPlayerFailsOnFilesThatAreNotMediaWithoutBlocking)
{
    const QString folder = qmtest::makeTempDir();
    const QString text = folder + QStringLiteral("/notes.mp3");
    ASSERT_TRUE(qmtest::writeFile(text, QByteArray("just words, not sound\n").repeated(50)));
    const QString fifo = folder + QStringLiteral("/pipe.wav");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const auto owned = engineOverQt();
    PlayerEngine& engine = *owned;
    for (const QString& path : {text, fifo}) {
        SCOPED_TRACE(path.toStdString());
        // Cleared for each file; the first file's notice would otherwise satisfy the second one's
        // wait straight away.
        FileOperationQueue::shared().setNotice(std::nullopt);
        FileItem item;
        item.path = path;
        item.name = QFileInfo(path).fileName();
        item.kind = FileKind::audio;
        engine.play(item, {item});   // returns at once, even for a FIFO nobody writes
        ASSERT_TRUE(qmtest::waitUntil([] { return FileOperationQueue::shared().notice().has_value(); }, std::chrono::seconds(20)));
        // Takes the wording from the engine's own function, so this checks which file is named;
        // the exact sentence is checked in the failure test on the fake player.
        EXPECT_EQ(FileOperationQueue::shared().notice()->reasons, QStringList{PlayerEngine::failureReason(item.name)});
        EXPECT_FALSE(engine.hasCurrent());
    }
}

// Qt's player (and with it the FFmpeg backend's libraries) waits for its first use; what was set
// before reaches it then.
TEST(PlayerEngine, TheQtPlayerIsMadeOnFirstUseWithTheVolumeAndMuteSetBefore)
{
    QtPlayerBackend::chooseMediaBackend();
    QtPlayerBackend backend;
    backend.setVolume(0.25f);
    backend.setMuted(true);
    // Called with no player made yet: there is nothing to unload, and it must not create one just
    // for that.
    backend.unload();
    EXPECT_TRUE(backend.findChildren<QMediaPlayer*>().isEmpty());
    // This is the first use: asking for the video source makes the player. The second call below
    // has to return the same object, not another one.
    auto* player = qobject_cast<QMediaPlayer*>(backend.videoSource());
    ASSERT_TRUE(player);
    EXPECT_EQ(backend.videoSource(), player);
    ASSERT_TRUE(player->audioOutput());
    // The volume set while there was no player was kept and handed to the new audio output, and so
    // was the mute.
    EXPECT_FLOAT_EQ(player->audioOutput()->volume(), 0.25f);
    EXPECT_TRUE(player->audioOutput()->isMuted());
}
