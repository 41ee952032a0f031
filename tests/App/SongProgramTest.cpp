// A song as a person's machine plays it: through a sound device. The program starts as
// `quillmoor --play "Red Sun.mp3"` on a song that carries its cover art (an attached JPEG picture),
// with a PulseAudio server of the test's own whose only sink is a null sink; the song plays to its
// end and rests at 0, and the program is still there. Qt's player once rendered such a cover as a
// video stream without a frame rate and died of a division by zero in its render thread.
//
// The server lives in a runtime folder of the test's own (no machine's sound server answers), dies
// with the test process, and is ended when the test ends. Where PulseAudio cannot start, the test
// is skipped and says why.

#include "ProgramWindow.h"

#include "../Core/Thumbnails/MediaFixtures.h"
#include "Core/Media/PlayerEngine.h"
#include "Core/Media/QtPlayerBackend.h"
#include "Core/Operations/FileOperationQueue.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVideoSink>

#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>
#include <sys/prctl.h>

using namespace qm;
using namespace std::chrono_literals;

namespace {

// A PulseAudio server with one null sink, private to the test: its socket, runtime and state
// folders are the test's own, in a folder of its own under /tmp rather than in the sandbox, which
// lies under TMPDIR: PULSE_SERVER and the module's arguments are split at spaces, and a socket's
// path holds at most 107 bytes. Main thread.
class NullSinkServer {
public:
    static constexpr const char* sinkName = "quillmoor_null";

    ~NullSinkServer()
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(10000))
                m_server.kill();
            m_server.waitForFinished(10000);
        }
    }

    // Starts the server and points this process's sound clients at it; false with the reason when
    // it cannot start.
    bool start(QString* why)
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        if (program.isEmpty()) {
            *why = QStringLiteral("pulseaudio is not installed");
            return false;
        }
        if (!m_runtime.isValid()) {
            *why = QStringLiteral("no folder for its socket under /tmp");
            return false;
        }
        const QString runtime = m_runtime.path();
        const QString socket = runtime + QStringLiteral("/native");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), runtime + QStringLiteral("/pulse"));
        env.insert(QStringLiteral("PULSE_STATE_PATH"), runtime + QStringLiteral("/state"));
        env.remove(QStringLiteral("PULSE_SERVER"));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        m_server.setProcessEnvironment(env);
        m_server.setProgram(program);
        // Not a system-wide server even as root; no default script, so no device of the machine's;
        // gone by itself a while after its last client, should the test die before ending it.
        m_server.setArguments({
            QStringLiteral("--system=no"), QStringLiteral("--daemonize=no"), QStringLiteral("-n"),
            QStringLiteral("--exit-idle-time=30"), QStringLiteral("--use-pid-file=no"),
            QStringLiteral("--disable-shm=yes"), QStringLiteral("--log-target=stderr"),
            QStringLiteral("--load=module-null-sink sink_name=%1").arg(QLatin1String(sinkName)),
            QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=%1").arg(socket),
        });
        m_server.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_server.start();
        if (!m_server.waitForStarted(20000)) {
            *why = QStringLiteral("pulseaudio did not start: ") + m_server.errorString();
            return false;
        }
        if (!qmtest::waitUntil([&] { return QFileInfo::exists(socket) || m_server.state() == QProcess::NotRunning; }, 30s)
            || !QFileInfo::exists(socket)) {
            *why = QStringLiteral("pulseaudio gave no socket: ")
                   + QString::fromLocal8Bit(m_server.readAllStandardError()).trimmed().right(400);
            return false;
        }
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        qputenv("PULSE_RUNTIME_PATH", QFile::encodeName(runtime + QStringLiteral("/pulse")));
        qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(socket));
        // The socket's file comes before the server accepts on it: a client connecting in between is
        // refused (Qt then finds no sound device). Ready once it answers a client of its own.
        const QString pactl = QStandardPaths::findExecutable(QStringLiteral("pactl"));
        if (!pactl.isEmpty() && !qmtest::waitUntil([&] {
                QProcess info;
                info.start(pactl, {QStringLiteral("info")});
                return (info.waitForFinished(20000) && info.exitStatus() == QProcess::NormalExit && info.exitCode() == 0)
                       || m_server.state() == QProcess::NotRunning;
            }, 30s)) {
            *why = QStringLiteral("pulseaudio never answered on its socket");
            return false;
        }
        if (m_server.state() == QProcess::NotRunning) {
            *why = QStringLiteral("pulseaudio ended: ")
                   + QString::fromLocal8Bit(m_server.readAllStandardError()).trimmed().right(400);
            return false;
        }
        return true;
    }

    // Stops the server where it stands (it keeps its clients' connections and answers none), or
    // lets it go on.
    void stall(bool stalled) { ::kill(pid_t(m_server.processId()), stalled ? SIGSTOP : SIGCONT); }

private:
    QTemporaryDir m_runtime{QStringLiteral("/tmp/quillmoor-pulse-XXXXXX")};
    QProcess m_server;
};

// The streams standing on the server's sink, one a line; empty when none plays.
QByteArray soundStreams(const QString& pactl)
{
    QProcess list;
    list.start(pactl, {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")});
    return list.waitForFinished(20000) ? list.readAllStandardOutput().trimmed() : QByteArray();
}

// Starts `sound` and finds pactl, which tells when a stream plays: why a test that watches the
// streams skips here, or nothing when both are there.
QString soundStreamsMissing(NullSinkServer& sound, QString* pactl)
{
    QString why;
    if (!sound.start(&why))
        return QStringLiteral("PulseAudio cannot start here: ") + why;
    *pactl = QStandardPaths::findExecutable(QStringLiteral("pactl"));
    return pactl->isEmpty() ? QStringLiteral("pactl is not installed: nothing tells when the song plays") : QString();
}

class SongProgram : public qmtest::ProgramWindow {
protected:
    NullSinkServer sound;   // made first, gone last: the program's player leaves it before it ends
};

// The preview sheet's player, in a process of its own: the program's player holds nothing there.
class SongPreviewProgram : public SongProgram {};

} // namespace

TEST_F(SongProgram, ASongWithCoverArtPlaysThroughASoundDeviceToItsEnd)
{
    QString why;
    if (!sound.start(&why))
        GTEST_SKIP() << "PulseAudio cannot start here: " << why.toStdString();
    QtPlayerBackend::chooseMediaBackend();   // as main does before Qt Multimedia loads
    ASSERT_TRUE(QtPlayerBackend::hasSoundDevice()) << "the null sink is no sound device to Qt";
    ASSERT_EQ(QMediaDevices::defaultAudioOutput().id(), QByteArray(NullSinkServer::sinkName));

    folder = QDir::homePath() + QStringLiteral("/Music");
    const QString song = folder + QStringLiteral("/Red Sun.mp3");
    ASSERT_TRUE(qmtest::writeMp3(song, qmtest::jpegBytes(320, 320, QColor(200, 40, 30)), 115));   // 3 s

    AppSettings::shared().setHasCompletedFirstLaunch(true);
    AppSettings::shared().setOpenDashboardOnLaunch(false);
    delegate = std::make_unique<AppDelegate>(wireApplication());   // as main wires the program
    delegate->exitEventLoop = [] {};
    ASSERT_TRUE(delegate->launch({QStringLiteral("quillmoor"), QStringLiteral("--play"), QStringLiteral("Red Sun.mp3")}, folder));
    window = delegate->mainWindow();
    ASSERT_NE(window, nullptr);

    PlayerEngine& engine = PlayerEngine::shared();
    const auto notice = [] { return FileOperationQueue::shared().notice(); };
    ASSERT_TRUE(qmtest::waitUntil([&] { return engine.clock().currentTime() > 0.5 || notice(); }, 60s))
        << "the song never started";
    ASSERT_FALSE(notice().has_value()) << notice()->body().toStdString();
    ASSERT_TRUE(engine.current().has_value());
    EXPECT_EQ(engine.current()->path, song);
    EXPECT_FALSE(engine.showVideo()) << "a song's cover is no film";
    auto* player = qobject_cast<QMediaPlayer*>(engine.videoSource());
    ASSERT_NE(player, nullptr);
    ASSERT_NE(player->audioOutput(), nullptr) << "the song plays without its sound";
    EXPECT_EQ(player->audioOutput()->device().id(), QByteArray(NullSinkServer::sinkName));
    EXPECT_EQ(player->videoOutput(), nullptr) << "the cover is rendered as a film";
    // The video card's picture, still up from a film played before, waits for the next film.
    QVideoSink picture;
    player->setVideoOutput(&picture);
    EXPECT_EQ(player->videoOutput(), nullptr);

    ASSERT_TRUE(qmtest::waitUntil([&] { return !engine.isPlaying(); }, 60s)) << "the song never ended";
    EXPECT_NEAR(engine.clock().duration(), 3.0, 0.2);
    EXPECT_EQ(engine.clock().currentTime(), 0.0);
    EXPECT_FALSE(notice().has_value());
}

// Logout or a service manager ends the program with SIGTERM while a song plays: the program ends
// through its event loop and exits cleanly. The player lives to the end of the process, and it once
// went on feeding Qt's sound output from its render threads after the application object had gone:
// most such ends were a segmentation fault, depending on when the next sound buffer fell due, so the
// real program is started and ended a few times as a person starts it.
TEST(SongProgramProcess, SigtermWhileASongPlaysEndsTheProgramCleanly)
{
    NullSinkServer sound;
    QString pactl;
    if (const QString missing = soundStreamsMissing(sound, &pactl); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();

    const QString folder = qmtest::makeTempDir(QStringLiteral("music"));
    const QString song = folder + QStringLiteral("/Red Sun.mp3");
    ASSERT_TRUE(qmtest::writeMp3(song, qmtest::jpegBytes(320, 320, QColor(200, 40, 30)), 1150));   // 30 s
    // Playing: the program's stream stands on the server's sink.
    const auto streams = [&] { return soundStreams(pactl); };

    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.setStandardOutputFile(QProcess::nullDevice());
        program.setWorkingDirectory(folder);
        program.start(QStringLiteral(QM_APP_BINARY), {QStringLiteral("--play"), song});
        ASSERT_TRUE(program.waitForStarted(30000));
        ASSERT_TRUE(qmtest::waitUntil([&] { return !streams().isEmpty() || program.state() == QProcess::NotRunning; }, 60s)
                    && program.state() == QProcess::Running)
            << "the song never played";
        program.terminate();
        ASSERT_TRUE(qmtest::waitUntil([&] { return program.state() == QProcess::NotRunning; }, 60s));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "the program died on its way out";
        EXPECT_EQ(program.exitCode(), 0);
        // The next round starts once this one's stream has left the server.
        ASSERT_TRUE(qmtest::waitUntil([&] { return streams().isEmpty(); }, 60s));
    }
}

// The end of the event loop ends the player in a defined order, on the main thread and before the
// application object goes: Qt's player with its render threads, then its sound output. Merely
// stopped, the player kept its sound stream open to the process's exit, where PulseAudio's thread
// still dispatched for it while the connection under it was torn down (an abort in libpulse on
// some SIGTERMs).
TEST(SongPlayerShutDown, EndingThePlayerWhileASongPlaysClosesItsSoundStream)
{
    NullSinkServer sound;
    QString pactl;
    if (const QString missing = soundStreamsMissing(sound, &pactl); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    QtPlayerBackend::chooseMediaBackend();
    ASSERT_TRUE(QtPlayerBackend::hasSoundDevice()) << "the null sink is no sound device to Qt";

    const QString song = qmtest::makeTempDir(QStringLiteral("music")) + QStringLiteral("/Red Sun.mp3");
    ASSERT_TRUE(qmtest::writeMp3(song, qmtest::jpegBytes(64, 64, QColor(200, 40, 30)), 1150));   // 30 s
    QtPlayerBackend backend;
    std::optional<QString> failure;
    PlayerBackend::Events events;
    events.failed = [&](int, const QString& text) { failure = text; };
    backend.setEvents(std::move(events));
    backend.load(1, song);
    backend.play();
    ASSERT_TRUE(qmtest::waitUntil([&] { return !soundStreams(pactl).isEmpty() || failure; }, 60s)) << "the song never played";
    ASSERT_FALSE(failure) << failure->toStdString();
    QPointer<QObject> player = backend.videoSource();
    ASSERT_FALSE(player.isNull());

    backend.shutDown();
    EXPECT_TRUE(player.isNull()) << "Qt's player and its render threads outlive the end of the event loop";
    EXPECT_TRUE(qmtest::waitUntil([&] { return soundStreams(pactl).isEmpty(); }, 30s))
        << "the song's sound stream stays open to the process's exit";
    // Whatever asks afterwards finds no player: none is made again at the end.
    EXPECT_EQ(backend.videoSource(), nullptr);
    backend.load(2, song);
    backend.play();
    EXPECT_EQ(backend.position(), 0.0);
}

// Space previews a song in the preview sheet's own player, as it does a film. Qt's player rendered
// a song's cover art (an attached picture) into the sheet's picture as a film without a frame rate
// and the program died of a division by zero the moment the song started, sound device or none.
// Each file plays in the sheet through the null sink; only the film's player draws a picture.
TEST_F(SongPreviewProgram, SpacePreviewsSongsWithAndWithoutCoverArtAndAFilm)
{
    QString why;
    if (!sound.start(&why))
        GTEST_SKIP() << "PulseAudio cannot start here: " << why.toStdString();
    QtPlayerBackend::chooseMediaBackend();
    ASSERT_TRUE(QtPlayerBackend::hasSoundDevice()) << "the null sink is no sound device to Qt";

    folder = QDir::homePath() + QStringLiteral("/Music");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(qmtest::writeMp3(folder + QStringLiteral("/Red Sun.mp3"), qmtest::jpegBytes(320, 320, QColor(200, 40, 30)), 230));
    ASSERT_TRUE(qmtest::writeMp3(folder + QStringLiteral("/Plain.mp3"), QByteArray(), 230));
    ASSERT_TRUE(qmtest::writeVideo(folder + QStringLiteral("/Clip.mp4"), 160, 96, 6, Qt::red, Qt::blue));
    ASSERT_NO_FATAL_FAILURE(start(true));

    struct Case { const char* file; bool film; };
    for (const Case& c : {Case{"Red Sun.mp3", false}, Case{"Plain.mp3", false}, Case{"Clip.mp4", true}}) {
        SCOPED_TRACE(c.file);
        const QString path = folder + QLatin1Char('/') + QLatin1String(c.file);
        QQuickItem* row = nullptr;
        ASSERT_TRUE(qmtest::waitUntil([&] {
            QQuickItem* list = qmtest::findShown(window->contentItem(), QStringLiteral("fileList"));
            return list && (row = qmtest::findShownRow(list, path)) != nullptr;
        }, 30s));
        QTest::mouseClick(window, Qt::LeftButton, {}, row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint());
        ASSERT_TRUE(qmtest::waitUntil([&] { return Browser::shared().selectedURLs() == QStringList{path}; }, 20s));
        QTest::keyClick(window, Qt::Key_Space);
        // The sheet's player, made once the file was read as media, under the sheet's media body.
        QMediaPlayer* player = nullptr;
        ASSERT_TRUE(qmtest::waitUntil([&] {
            QQuickItem* media = qmtest::findShown(window->contentItem(), QStringLiteral("previewMedia"));
            auto* body = media ? media->property("item").value<QObject*>() : nullptr;
            player = body ? body->findChild<QMediaPlayer*>() : nullptr;
            return player && player->source() == QUrl::fromLocalFile(path) && player->position() > 500;
        }, 60s)) << "the preview never played";
        EXPECT_EQ(player->error(), QMediaPlayer::NoError) << player->errorString().toStdString();
        EXPECT_EQ(player->videoOutput() != nullptr, c.film) << "a song's cover is drawn as a film";
        if (!c.film) {
            ASSERT_NE(player->audioOutput(), nullptr);
            EXPECT_EQ(player->audioOutput()->device().id(), QByteArray(NullSinkServer::sinkName));
        }
        QTest::keyClick(window, Qt::Key_Space);
        ASSERT_TRUE(qmtest::waitUntil([&] { return !qmtest::findShown(window->contentItem(), QStringLiteral("previewSheet")); }, 20s));
    }
}

// The sound server goes away (a restart of the desktop's sound service) while a song rests
// paused. Qt still lists the old server's devices and, until it reconnects, makes sound outputs
// with no stream under them; its player went on writing into the dead stream, or into such an
// output, and crashed in its render thread (or hung in setSource()). Now a song started with no
// server says so, and once the server is back the next song plays through it.
TEST(SongPlayerSoundServer, AfterTheSoundServerRestartsUnderARestingSongTheNextPlaysThroughTheNewOne)
{
    auto sound = std::make_unique<NullSinkServer>();
    QString pactl;
    if (const QString missing = soundStreamsMissing(*sound, &pactl); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    QtPlayerBackend::chooseMediaBackend();
    ASSERT_TRUE(QtPlayerBackend::hasSoundDevice()) << "the null sink is no sound device to Qt";

    const QString folder = qmtest::makeTempDir(QStringLiteral("music"));
    ASSERT_TRUE(qmtest::writeMp3(folder + QStringLiteral("/Red Sun.mp3"), qmtest::jpegBytes(64, 64, QColor(200, 40, 30)), 1150));
    ASSERT_TRUE(qmtest::writeMp3(folder + QStringLiteral("/Plain.mp3"), QByteArray(), 1150));
    QtPlayerBackend backend;
    std::optional<QString> failure;
    double at = 0;
    PlayerBackend::Events events;
    events.failed = [&](int, const QString& text) { failure = text; };
    events.time = [&](int, double seconds) { at = seconds; };
    backend.setEvents(std::move(events));
    // Plays through the server there is now, from `from` on.
    const auto playsOn = [&](double from) {
        return qmtest::waitUntil([&] { return (at > from + 0.5 && !soundStreams(pactl).isEmpty()) || failure; }, 60s)
               && !failure;
    };
    // Ends the server and starts another, and waits until Qt has reconnected to it.
    const auto restartServer = [&] {
        sound.reset();
        sound = std::make_unique<NullSinkServer>();
        QString why;
        ASSERT_TRUE(sound->start(&why)) << why.toStdString();
        ASSERT_TRUE(qmtest::waitUntil([] { return QtPlayerBackend::hasSoundDevice(); }, 60s)) << "Qt never reconnected";
    };
    backend.load(1, folder + QStringLiteral("/Red Sun.mp3"));
    backend.play();
    ASSERT_TRUE(playsOn(0)) << "the song never played " << failure.value_or(QString()).toStdString();

    // The server goes: a song started now says there is no sound device.
    backend.pause();
    sound.reset();
    backend.load(2, folder + QStringLiteral("/Plain.mp3"));
    backend.play();
    ASSERT_TRUE(qmtest::waitUntil([&] { return failure.has_value(); }, 30s)) << "a song plays to no server";
    EXPECT_EQ(*failure, QtPlayerBackend::noSoundDevice());

    // Back, the next song plays through the new server, and so does the one after it, started
    // over a song resting paused through another restart.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        failure.reset();
        ASSERT_NO_FATAL_FAILURE(restartServer());
        at = 0;
        backend.load(3 + round, folder + (round ? QStringLiteral("/Red Sun.mp3") : QStringLiteral("/Plain.mp3")));
        backend.play();
        EXPECT_TRUE(playsOn(0)) << "the next song never played " << failure.value_or(QString()).toStdString();
        backend.pause();
    }
    backend.shutDown();
}

// The real player with its failures and position kept, and a 30 s song with a cover, for the tests
// that work the sound server under it. Main thread.
struct HeardPlayer {
    QString pactl;
    QString song = qmtest::makeTempDir(QStringLiteral("music")) + QStringLiteral("/Red Sun.mp3");
    QtPlayerBackend backend;
    std::optional<QString> failure;
    double at = 0;

    HeardPlayer()
    {
        PlayerBackend::Events events;
        events.failed = [this](int, const QString& text) { failure = text; };
        events.time = [this](int, double seconds) { at = seconds; };
        backend.setEvents(std::move(events));
    }
    // Writes the song, and waits until Qt has a sound device (Qt takes a while to connect to the
    // server of a test after an earlier one's went away).
    void ready()
    {
        QtPlayerBackend::chooseMediaBackend();
        ASSERT_TRUE(qmtest::waitUntil([] { return QtPlayerBackend::hasSoundDevice(); }, 60s)) << "the null sink is no sound device to Qt";
        ASSERT_TRUE(qmtest::writeMp3(song, qmtest::jpegBytes(64, 64, QColor(200, 40, 30)), 1150));
    }
    // Plays through the server there is now, from `from` on.
    bool playsOn(double from)
    {
        return qmtest::waitUntil([&] { return (at > from + 0.5 && !soundStreams(pactl).isEmpty()) || failure; }, 60s)
               && !failure;
    }
    std::string why() const { return failure.value_or(QString()).toStdString(); }
};

// A sound server that takes the connection and then answers nothing (PulseAudio or PipeWire under
// load, or stopped). Opening a stream on it waits for as long as it stalls, and the player opened
// one on the main thread before each file: the window froze until the server answered again. Now a
// song started then says the server isn't answering, while the server still stalls, and once it
// answers again the next song plays. The server is let go on after a while whatever happens, so a
// player that waits for it holds the test up rather than hanging it.
TEST(SongPlayerSoundServer, AStalledSoundServerHoldsNoPlayerCallAndTheNextSongPlaysOnceItAnswers)
{
    NullSinkServer sound;
    HeardPlayer heard;
    if (const QString missing = soundStreamsMissing(sound, &heard.pactl); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    ASSERT_NO_FATAL_FAILURE(heard.ready());
    QtPlayerBackend& backend = heard.backend;
    backend.load(1, heard.song);
    backend.play();
    ASSERT_TRUE(heard.playsOn(0)) << "the song never played " << heard.why();
    backend.pause();

    std::mutex mutex;
    std::condition_variable wake;
    bool letGo = false;
    std::atomic<bool> answering{false};
    sound.stall(true);
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        wake.wait_for(lock, 60s, [&] { return letGo; });
        sound.stall(false);
        answering = true;
    });
    const auto resume = [&] {
        {
            std::lock_guard lock(mutex);
            letGo = true;
        }
        wake.notify_all();
        watchdog.join();
    };
    backend.load(2, heard.song);
    backend.play();
    const bool said = qmtest::waitUntil([&] { return heard.failure.has_value(); }, 40s);
    const bool stillStalled = !answering;
    resume();
    ASSERT_TRUE(said) << "no word of the stalled server";
    EXPECT_TRUE(stillStalled) << "the player waited on the stalled server";
    EXPECT_EQ(*heard.failure, QtPlayerBackend::soundServerStalled());

    heard.failure.reset();
    ASSERT_TRUE(qmtest::waitUntil([] { return QtPlayerBackend::hasSoundDevice(); }, 60s));
    heard.at = 0;
    backend.load(3, heard.song);
    backend.play();
    EXPECT_TRUE(heard.playsOn(0)) << "the next song never played " << heard.why();
    backend.shutDown();
}

// The sound server restarts under a song resting paused, and Play resumes that same song: its
// stream died with the old server, and Qt's player went on writing into it and crashed. The song
// goes on from where it rested, through the new server.
TEST(SongPlayerSoundServer, PlayResumesAPausedSongThroughARestartedSoundServer)
{
    auto sound = std::make_unique<NullSinkServer>();
    HeardPlayer heard;
    if (const QString missing = soundStreamsMissing(*sound, &heard.pactl); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    ASSERT_NO_FATAL_FAILURE(heard.ready());
    QtPlayerBackend& backend = heard.backend;
    const QString& pactl = heard.pactl;
    const auto playsOn = [&](double from) { return heard.playsOn(from); };
    backend.load(1, heard.song);
    backend.play();
    ASSERT_TRUE(playsOn(0)) << "the song never played " << heard.why();
    // With the server still there, the song goes on on its own stream (a new one costs some sound).
    const QByteArray stream = soundStreams(pactl).split('\t').value(0);
    backend.pause();
    backend.play();
    ASSERT_TRUE(playsOn(backend.position()));
    EXPECT_EQ(soundStreams(pactl).split('\t').value(0), stream) << "a plain resume opened another stream";

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        backend.pause();
        const double rested = backend.position();
        sound.reset();
        sound = std::make_unique<NullSinkServer>();
        QString why;
        ASSERT_TRUE(sound->start(&why)) << why.toStdString();
        ASSERT_TRUE(qmtest::waitUntil([] { return QtPlayerBackend::hasSoundDevice(); }, 60s)) << "Qt never reconnected";
        backend.play();
        EXPECT_TRUE(playsOn(rested)) << "the song never went on " << heard.why();
        EXPECT_GE(backend.position(), rested) << "the song started over";
    }
    backend.shutDown();
}
