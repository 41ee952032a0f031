// The desktop's player controls over a private session bus of the test's own, called with gdbus as
// another program would: the transport commands and their guards, the metadata, the clamped seek,
// the current-track rule of SetPosition, and the cover file written for the desktop. Then the
// screensaver's inhibition while a film plays in view, against a screensaver of the test's own.

#include "FakePlayerBackend.h"

#include "Core/Media/MediaControls.h"
#include "Core/Media/PlayerEngine.h"
#include "Core/Media/ScreenSaverInhibit.h"
#include "support/TestSupport.h"

#include <QDBusConnection>
#include <QFileInfo>
#include <QDir>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QUrl>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace qm;
using mediatest::FakePlayerBackend;

namespace {

// A session bus for this test alone (qmtest::startPrivateBus); skipped where dbus-daemon is missing.
struct MediaControlsBus {
    QProcess daemon;
    QString address = qmtest::startPrivateBus(daemon, std::chrono::seconds(10));
    ~MediaControlsBus()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("media-controls-test"));
        daemon.kill();
        daemon.waitForFinished(5000);
    }
    QDBusConnection connection() const { return QDBusConnection::connectToBus(address, QStringLiteral("media-controls-test")); }

    // gdbus as another program runs it; the event loop keeps serving meanwhile.
    QString call(const QString& method, const QStringList& args = {}) const
    {
        QProcess gdbus;
        gdbus.start(QStringLiteral("gdbus"), QStringList{QStringLiteral("call"), QStringLiteral("--address"), address,
                                                         QStringLiteral("--dest"), QString::fromLatin1(MediaControls::kService),
                                                         QStringLiteral("--object-path"), QString::fromLatin1(MediaControls::kPath),
                                                         QStringLiteral("--method"), method} + args);
        if (!qmtest::waitUntil([&] { return gdbus.state() == QProcess::NotRunning; }, std::chrono::seconds(20)))
            return QStringLiteral("(no answer)");
        return QString::fromUtf8(gdbus.readAllStandardOutput() + gdbus.readAllStandardError());
    }
    QString property(const QString& name) const
    {
        return call(QStringLiteral("org.freedesktop.DBus.Properties.Get"), {QStringLiteral("org.mpris.MediaPlayer2.Player"), name});
    }
};

// A screensaver that counts the inhibitions it holds.
class MediaControlsScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    QSet<uint> held;
    uint next = 40;
public Q_SLOTS:
    uint Inhibit(const QString&, const QString&) { held.insert(++next); return next; }
    void UnInhibit(uint cookie) { held.remove(cookie); }
};

// Counts the player's PropertiesChanged signals and what they named.
class MediaControlsWatcher : public QObject {
    Q_OBJECT
public:
    QList<QStringList> seen;
public Q_SLOTS:
    void changed(const QString&, const QVariantMap& properties, const QStringList&) { seen.append(properties.keys()); }
};

FileItem mediaControlsSong()
{
    FileItem item;
    item.path = QStringLiteral("/music/song.flac");
    item.name = QStringLiteral("song.flac");
    item.kind = FileKind::audio;
    MediaInfo info;
    info.duration = 240;
    info.title = QStringLiteral("Night Drive");
    info.artist = QStringLiteral("The Quiet");
    item.media = info;
    return item;
}

// The controls of an engine over a fake player, on the test's own bus.
struct MediaControlsRig {
    MediaControlsBus bus;
    FakePlayerBackend* fake = new FakePlayerBackend;
    PlayerEngine engine{std::unique_ptr<PlayerBackend>(fake)};
    std::unique_ptr<MediaControls> controls;
    MediaControlsRig()
    {
        if (!bus.address.isEmpty())
            controls = std::make_unique<MediaControls>(engine, bus.connection());
    }
    bool ready() const { return controls && controls->registered(); }
};

// The controls of an engine over a fake player with no bus, writing covers under a runtime folder of
// the test's own.
struct MediaControlsOffBus {
    QString runtime = qmtest::makeTempDir(QStringLiteral("runtime"));
    FakePlayerBackend* fake = new FakePlayerBackend;
    PlayerEngine engine{std::unique_ptr<PlayerBackend>(fake)};
    MediaControls controls{engine, QDBusConnection(QStringLiteral("none"))};
    MediaControlsOffBus() { qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime)); }
    ~MediaControlsOffBus() { qunsetenv("XDG_RUNTIME_DIR"); }
};

} // namespace

TEST(MediaControls, AnotherProgramDrivesThePlayerWithItsGuards)
{
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty() || QStandardPaths::findExecutable(QStringLiteral("gdbus")).isEmpty())
        GTEST_SKIP() << "dbus-daemon or gdbus is missing";
    MediaControlsRig rig;
    ASSERT_TRUE(rig.ready());
    MediaControlsBus& bus = rig.bus;
    FakePlayerBackend* fake = rig.fake;
    PlayerEngine& engine = rig.engine;
    MediaControls& controls = *rig.controls;
    const QString player = QStringLiteral("org.mpris.MediaPlayer2.Player.");

    // Nothing loaded: stopped, and Play does nothing.
    EXPECT_TRUE(bus.property(QStringLiteral("PlaybackStatus")).contains(QStringLiteral("'Stopped'")));
    bus.call(player + QStringLiteral("Play"));
    EXPECT_FALSE(engine.hasCurrent());
    EXPECT_FALSE(engine.isPlaying());

    const FileItem song = mediaControlsSong();
    engine.play(song, {song});
    const QString metadata = bus.property(QStringLiteral("Metadata"));
    EXPECT_TRUE(metadata.contains(QStringLiteral("'xesam:title': <'Night Drive'>"))) << metadata.toStdString();
    EXPECT_TRUE(metadata.contains(QStringLiteral("'mpris:length': <int64 240000000>"))) << metadata.toStdString();
    EXPECT_TRUE(metadata.contains(QStringLiteral("'xesam:artist': <['The Quiet']>"))) << metadata.toStdString();
    EXPECT_FALSE(metadata.contains(QStringLiteral("xesam:album")));

    struct Step { const char* name; QString method; QStringList args; double at; bool playing; double position; };
    const QString track = controls.trackId();
    const Step steps[] = {
        {"PlayPause pauses", player + "PlayPause", {}, 0, false, 0},
        {"PlayPause plays again", player + "PlayPause", {}, 0, true, 0},
        {"Pause", player + "Pause", {}, 0, false, 0},
        {"Pause again changes nothing", player + "Pause", {}, 0, false, 0},
        {"Play", player + "Play", {}, 0, true, 0},
        {"Seek -15 s at 5 s gives 0", player + "Seek", {"--", "-15000000"}, 5, true, 0},
        {"Seek +30 s near the end stops at the end", player + "Seek", {"30000000"}, 230, true, 240},
        {"SetPosition of another track does nothing", player + "SetPosition", {"/org/quillmoor/track/999", "60000000"}, 10, true, 10},
        {"SetPosition past the end does nothing", player + "SetPosition", {track, "300000000"}, 10, true, 10},
        {"SetPosition of the current track", player + "SetPosition", {track, "60000000"}, 10, true, 60},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        fake->finishSeeks();
        fake->time(step.at);
        const QString answer = bus.call(step.method, step.args);
        EXPECT_FALSE(answer.contains(QStringLiteral("Error"))) << answer.toStdString();
        EXPECT_EQ(engine.isPlaying(), step.playing);
        EXPECT_EQ(engine.clock().currentTime(), step.position);
    }
    EXPECT_TRUE(bus.property(QStringLiteral("PlaybackStatus")).contains(QStringLiteral("'Playing'")));

    // Stop ends the item; the queue stays, so Next still answers and starts its next entry.
    bus.call(player + QStringLiteral("Stop"));
    EXPECT_FALSE(engine.hasCurrent());
    EXPECT_TRUE(bus.property(QStringLiteral("PlaybackStatus")).contains(QStringLiteral("'Stopped'")));
}

TEST(MediaControls, TheCoverIsAPrivateFileUnderTheRuntimeFolder)
{
    MediaControlsOffBus rig;
    const QString& runtime = rig.runtime;
    PlayerEngine& engine = rig.engine;
    MediaControls& controls = rig.controls;
    EXPECT_FALSE(controls.registered());
    controls.setCover([](const QString&) { return QByteArray("\x89PNG fake bytes"); });
    const FileItem song = mediaControlsSong();
    engine.play(song, {song});
    const QString art = controls.metadata().value(QStringLiteral("mpris:artUrl")).toString();
    ASSERT_FALSE(art.isEmpty());
    const QString file = QUrl(art).toLocalFile();
    EXPECT_TRUE(file.startsWith(runtime + QStringLiteral("/quillmoor/")));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A link planted in place of the folder is not written through.
    engine.stop();
    ASSERT_TRUE(QDir(runtime + QStringLiteral("/quillmoor")).removeRecursively());
    const QString elsewhere = qmtest::makeTempDir(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QFile::link(elsewhere, runtime + QStringLiteral("/quillmoor")));
    engine.play(song, {song});
    EXPECT_FALSE(controls.metadata().contains(QStringLiteral("mpris:artUrl")));
    EXPECT_TRUE(qmtest::entryNames(elsewhere).isEmpty());
}

// The cover goes with the controls at the end of the program, but only from the program's own
// folder: one swapped for a link since the cover was written is not deleted through (the file of
// the cover's name that the link's folder holds stays).
TEST(MediaControls, TheCoverIsRemovedAtTheEndButNeverThroughALinkPlantedSince)
{
    const QString elsewhere = qmtest::makeTempDir(QStringLiteral("elsewhere"));
    for (const bool planted : {false, true}) {
        SCOPED_TRACE(planted ? "planted link" : "own folder");
        QString runtime;
        QString cover;
        {
            MediaControlsOffBus rig;
            runtime = rig.runtime;
            rig.controls.setCover([](const QString&) { return QByteArray("\x89PNG fake bytes"); });
            const FileItem song = mediaControlsSong();
            rig.engine.play(song, {song});
            cover = QUrl(rig.controls.metadata().value(QStringLiteral("mpris:artUrl")).toString()).toLocalFile();
            ASSERT_TRUE(QFileInfo::exists(cover));
            if (planted) {
                ASSERT_TRUE(QDir().rename(runtime + QStringLiteral("/quillmoor"), runtime + QStringLiteral("/moved")));
                ASSERT_TRUE(qmtest::writeFile(elsewhere + QLatin1Char('/') + QFileInfo(cover).fileName(), QByteArray("theirs")));
                ASSERT_TRUE(QFile::link(elsewhere, runtime + QStringLiteral("/quillmoor")));
            }
        }
        if (planted)
            EXPECT_EQ(qmtest::entryNames(elsewhere), QStringList{QFileInfo(cover).fileName()});
        else
            EXPECT_FALSE(QFileInfo::exists(cover));
    }
}

// A started song whose cover is not at hand has it fetched once; a cover that arrives for it is in
// the metadata, one that arrives after another song started is not announced for the new one.
TEST(MediaControls, AMissingCoverIsFetchedOnceAndShownOnlyForItsItem)
{
    MediaControlsOffBus rig;
    PlayerEngine& engine = rig.engine;
    MediaControls& controls = rig.controls;
    QSet<QString> covered;
    QList<std::pair<QString, std::function<void()>>> asked;
    controls.setCover([&](const QString& path) { return covered.contains(path) ? QByteArray("\x89PNG") : QByteArray(); });
    controls.setCoverFetch([&](const QString& path, std::function<void()> arrived) { asked.append({path, std::move(arrived)}); });

    FileItem first = mediaControlsSong(), second = mediaControlsSong();
    second.path = QStringLiteral("/music/other.flac");
    second.name = QStringLiteral("other.flac");
    engine.play(first, {first, second});
    engine.togglePlayPause();
    engine.togglePlayPause();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].first, first.path);
    EXPECT_FALSE(controls.metadata().contains(QStringLiteral("mpris:artUrl")));
    covered.insert(first.path);
    asked[0].second();
    EXPECT_TRUE(controls.metadata().contains(QStringLiteral("mpris:artUrl")));

    // The next song has none; the first's late cover call does nothing for it.
    engine.next();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[1].first, second.path);
    asked[0].second();
    EXPECT_FALSE(controls.metadata().contains(QStringLiteral("mpris:artUrl")));
    // A song whose cover is at hand asks for nothing.
    engine.previous();
    EXPECT_EQ(asked.size(), 2);
    EXPECT_TRUE(controls.metadata().contains(QStringLiteral("mpris:artUrl")));
}

TEST(ScreenSaverInhibit, HeldOnlyWhileAFilmPlaysInView)
{
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
        GTEST_SKIP() << "dbus-daemon is missing";
    MediaControlsBus bus;
    ASSERT_FALSE(bus.address.isEmpty());
    QDBusConnection saverSide = QDBusConnection::connectToBus(bus.address, QStringLiteral("screensaver-side"));
    MediaControlsScreenSaver saver;
    ASSERT_TRUE(saverSide.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &saver, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(saverSide.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));

    auto* fake = new FakePlayerBackend;
    PlayerEngine engine{std::unique_ptr<PlayerBackend>(fake)};
    bool minimised = false;
    {
        ScreenSaverInhibit inhibit(engine, bus.connection());
        inhibit.setMinimised([&] { return minimised; });
        FileItem film = mediaControlsSong();
        film.kind = FileKind::video;
        film.path = QStringLiteral("/films/trip.mp4");
        const auto heldIs = [&](int count) { return qmtest::waitUntil([&] { return saver.held.size() == count; }); };

        struct Step { const char* name; std::function<void()> act; int held; };
        const Step steps[] = {
            {"a song does not hold it", [&] { const FileItem song = mediaControlsSong(); engine.play(song, {song}); }, 0},
            {"a film in view holds it", [&] { engine.play(film, {film}); }, 1},
            {"pause lets go", [&] { engine.togglePlayPause(); }, 0},
            {"play holds again", [&] { engine.togglePlayPause(); }, 1},
            {"minimised to the bar lets go", [&] { engine.setShowVideo(false); }, 0},
            {"shown again holds", [&] { engine.setShowVideo(true); }, 1},
            {"the window minimised lets go", [&] { minimised = true; inhibit.update(); }, 0},
            {"restored holds", [&] { minimised = false; inhibit.update(); }, 1},
            {"stop lets go", [&] { engine.stop(); }, 0},
            {"a film again holds", [&] { engine.play(film, {film}); }, 1},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            step.act();
            EXPECT_TRUE(heldIs(step.held)) << saver.held.size();
        }
    }
    // Gone with the program: nothing is left held.
    EXPECT_TRUE(qmtest::waitUntil([&] { return saver.held.isEmpty(); }));
    QDBusConnection::disconnectFromBus(QStringLiteral("screensaver-side"));
}

TEST(MediaControls, AnnouncesStateChangesButNeverTheMovingPosition)
{
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
        GTEST_SKIP() << "dbus-daemon is missing";
    MediaControlsRig rig;
    ASSERT_TRUE(rig.ready());
    MediaControlsBus& bus = rig.bus;
    FakePlayerBackend* fake = rig.fake;
    PlayerEngine& engine = rig.engine;
    QDBusConnection listener = QDBusConnection::connectToBus(bus.address, QStringLiteral("media-controls-listener"));
    MediaControlsWatcher watcher;
    ASSERT_TRUE(listener.connect(QString(), QString::fromLatin1(MediaControls::kPath), QStringLiteral("org.freedesktop.DBus.Properties"),
                                 QStringLiteral("PropertiesChanged"), &watcher, SLOT(changed(QString,QVariantMap,QStringList))));
    const auto settled = [&](int count) {
        qmtest::waitUntil([&] { return watcher.seen.size() >= count; });
        // A signal sent by mistake would come in the same round trip as this call.
        bus.property(QStringLiteral("PlaybackStatus"));
        return int(watcher.seen.size()) == count;
    };

    const FileItem song = mediaControlsSong();
    engine.play(song, {song});
    ASSERT_TRUE(settled(1));
    EXPECT_TRUE(watcher.seen.last().contains(QStringLiteral("PlaybackStatus")));
    EXPECT_TRUE(watcher.seen.last().contains(QStringLiteral("Metadata")));
    for (double at : {0.25, 0.5, 0.75, 1.0})
        fake->time(at);
    EXPECT_TRUE(settled(1)) << "the moving position was announced";
    engine.togglePlayPause();
    ASSERT_TRUE(settled(2));
    EXPECT_EQ(watcher.seen.last(), QStringList{QStringLiteral("PlaybackStatus")});
    QDBusConnection::disconnectFromBus(QStringLiteral("media-controls-listener"));
}

#include "MediaControlsTest.moc"
