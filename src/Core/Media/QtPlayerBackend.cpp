#include "Core/Media/QtPlayerBackend.h"

#include "Platform/Mailbox.h"
#include "Platform/MediaTags.h"
#include "Platform/SoundServerWatch.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QAudioSink>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>
#include <QVideoSink>

#include <cmath>

namespace qm {

namespace {

QString qtPlayerBackendText(const char* text)
{
    return QCoreApplication::translate("PlayerEngine", text);
}

constexpr double kQtPlayerCheckBudget = 5.0; // seconds a file may take to show it is media
// A healthy server opens a stream in milliseconds, a busy one in some hundred.
constexpr std::chrono::milliseconds kSoundOpenBound{4000};

} // namespace

QtPlayerBackend::QtPlayerBackend(QObject* parent)
    : QObject(parent), m_soundCheck(&QtPlayerBackend::hasSoundDevice, kSoundOpenBound), m_mailbox(std::make_shared<Mailbox>(this))
{
    m_checks.setMaxThreadCount(2);
    m_ticker.setInterval(250);
    connect(&m_ticker, &QTimer::timeout, this, [this] {
        if (m_ready && m_events.time)
            m_events.time(m_item, double(m_player->position()) / 1000.0);
    });
    m_seekFallback.setSingleShot(true);
    m_seekFallback.setInterval(750);
    connect(&m_seekFallback, &QTimer::timeout, this, [this] { finishSeeks(); });
    // The player lives to the end of the process, but Qt's sound output does not outlive the
    // application object, and PulseAudio's own thread goes on dispatching for every stream still
    // open when the process exits. Stopping is not enough: the player's render threads keep their
    // sound sink (and its stream) open, and the sound server's connection was then torn down under
    // them at exit. Playback ends, and Qt's player goes with its threads, with the event loop.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &QtPlayerBackend::shutDown);
}

void QtPlayerBackend::shutDown()
{
    if (m_shutDown)
        return;
    unload();
    m_shutDown = true;
    m_seekFallback.stop();
    m_mailbox->close();
    // The player first: deleting it joins its demuxing and render threads, and the sound sink its
    // audio thread made closes its stream there. Only then the output it wrote to, and our sink.
    delete m_player;
    m_player = nullptr;
    delete m_audio;
    m_audio = nullptr;
    delete m_idleSink;
    m_idleSink = nullptr;
}

QMediaPlayer* QtPlayerBackend::player()
{
    if (m_player || m_shutDown)
        return m_player;
    m_player = new QMediaPlayer(this);
    m_audio = new QAudioOutput(this);
    m_audio->setVolume(m_volume);
    m_audio->setMuted(m_muted);
    m_player->setAudioOutput(m_audio);
    // Without a sink Qt's player holds a film at its first frame; ours stands in whenever the video
    // overlay's picture is gone.
    m_idleSink = new QVideoSink(this);
    m_player->setVideoOutput(m_idleSink);
    // A picture handed over while a song plays waits for the next film (see showPicture()).
    connect(m_player, &QMediaPlayer::videoOutputChanged, this, [this] {
        QObject* output = m_player->videoOutput();
        if (m_hasPicture && !output) {
            m_player->setVideoOutput(m_idleSink);
        } else if (!m_hasPicture && output) {
            m_parkedOutput = output == m_idleSink ? nullptr : output;
            m_player->setVideoOutput(nullptr);
        }
    });
    connect(m_player, &QMediaPlayer::positionChanged, this, [this] { finishSeeks(); });
    connect(m_player, &QMediaPlayer::durationChanged, this, [this](qint64 ms) {
        if (m_ready && ms > 0 && m_events.duration)
            m_events.duration(m_item, double(ms) / 1000.0);
    });
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (!m_ready)
            return;
        if (status == QMediaPlayer::EndOfMedia) {
            m_ticker.stop();
            if (m_events.ended)
                m_events.ended(m_item);
        } else if (status == QMediaPlayer::InvalidMedia) {
            fail(m_player->errorString());
        }
    });
    connect(m_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error, const QString& text) {
        if (m_ready && error != QMediaPlayer::NoError)
            fail(text);
    });
    return m_player;
}

QtPlayerBackend::~QtPlayerBackend()
{
    m_mailbox->close();
    m_checks.clear();
    m_checks.waitForDone();
}

QString QtPlayerBackend::noSoundDevice()
{
    return qtPlayerBackendText("No sound output device is available.");
}

QString QtPlayerBackend::soundServerStalled()
{
    return qtPlayerBackendText("The sound server isn’t answering.");
}

void QtPlayerBackend::chooseMediaBackend()
{
    if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
}

bool QtPlayerBackend::hasSoundDevice()
{
    if (QMediaDevices::audioOutputs().isEmpty())
        return false;
    // Qt lists the devices of a sound server that has gone away (until it reconnects, some
    // seconds after the server is back), and a sound output made then hands Qt's player no stream
    // to write into: it crashed writing. A stream of our own tells whether one opens now.
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    QAudioSink probe(device, device.preferredFormat());
    const QIODevice* stream = probe.start();
    const bool opened = stream && probe.error() == QAudio::NoError;
    probe.stop();
    return opened;
}

double QtPlayerBackend::position() const
{
    return m_ready ? double(m_player->position()) / 1000.0 : 0.0;
}

QObject* QtPlayerBackend::videoSource()
{
    return player();
}

void QtPlayerBackend::load(int item, const QString& path)
{
    unload();
    m_item = item;
    Mailbox::runThenPost<std::optional<MediaTags::Facts>>(
        m_checks, m_mailbox, [path] { return MediaTags::read(path, kQtPlayerCheckBudget); },
        [this, item, path](std::optional<MediaTags::Facts> facts) {
            const bool playable = facts && (facts->audio || facts->video);
            checked(item, path, playable, facts ? facts->duration : 0, facts && facts->video, facts && facts->audio);
        });
}

void QtPlayerBackend::checked(int item, const QString& path, bool playable, double duration, bool hasVideo, bool hasAudio)
{
    if (item != m_item || m_shutDown)
        return;   // the user moved on meanwhile, or the program is ending
    if (!playable) {
        if (m_events.failed)
            m_events.failed(item, QString());
        return;
    }
    // The list is Qt's, read here: the first read sets up Qt's sound devices on this thread.
    if (QMediaDevices::audioOutputs().isEmpty()) {
        start(item, path, duration, hasVideo, hasAudio, SoundOutputCheck::Answer::none);
        return;
    }
    m_soundCheck.ask([this, item, path, duration, hasVideo, hasAudio](SoundOutputCheck::Answer sound) {
        start(item, path, duration, hasVideo, hasAudio, sound);
    });
}

void QtPlayerBackend::start(int item, const QString& path, double duration, bool hasVideo, bool hasAudio,
                            SoundOutputCheck::Answer answer)
{
    if (item != m_item || m_shutDown)
        return;
    const bool sound = answer == SoundOutputCheck::Answer::opens;
    if (hasAudio && !hasVideo && !sound) {
        if (m_events.failed)
            m_events.failed(item, answer == SoundOutputCheck::Answer::stalled ? soundServerStalled() : noSoundDevice());
        return;
    }
    if (duration > 0 && m_events.duration)
        m_events.duration(item, duration);
    m_ready = true;
    // A film's sound goes nowhere without a device: Qt 6.4's FFmpeg player then writes its sound
    // into a sink that never opened and crashes, so the film plays without an audio output.
    // (unload() took the last file's output away: this one's opens on the server there is now.)
    m_streamServer = SoundServerWatch::connectionsLost();
    player()->setAudioOutput(sound ? m_audio : nullptr);
    showPicture(hasVideo);
    m_player->setSource(QUrl::fromLocalFile(path));
    if (m_item != item)
        return;   // a handler above moved on
    if (m_pendingPosition) {
        m_player->setPosition(*m_pendingPosition);
        m_pendingPosition.reset();
    }
    if (m_wantsPlay) {
        m_player->play();
        m_ticker.start();
    }
}

void QtPlayerBackend::showPicture(bool hasPicture)
{
    // Qt's player takes a song's cover (an attached picture) for a video stream, and Qt 6.4's FFmpeg
    // player divides by the frame rate such a picture lacks as it renders it into a sink: a song
    // plays with no sink at all. The overlay's picture, still up from a film, waits for the next.
    // (Turning the video track off instead crashes that player inside setSource().)
    m_hasPicture = hasPicture;
    if (hasPicture) {
        QObject* parked = m_parkedOutput.data();
        m_parkedOutput.clear();
        if (!m_player->videoOutput())
            m_player->setVideoOutput(parked ? parked : m_idleSink);
    } else if (QObject* output = m_player->videoOutput()) {
        if (output != m_idleSink)
            m_parkedOutput = output;
        m_player->setVideoOutput(nullptr);
    }
}

void QtPlayerBackend::unload()
{
    m_item = 0;
    m_ready = false;
    m_wantsPlay = false;
    m_pendingPosition.reset();
    m_ticker.stop();
    if (m_player) {
        // The sound output goes first, and with it the player's sound thread and its stream, which
        // may have died with a sound server that went away while the file rested (a restart of
        // the desktop's sound service). Stopped or given a new file, Qt's player wrote into such a
        // stream and crashed.
        m_player->setAudioOutput(nullptr);
        m_player->stop();
        m_player->setSource(QUrl());
    }
    finishSeeks();
}

void QtPlayerBackend::play()
{
    m_wantsPlay = true;
    if (m_ready && m_player->audioOutput() && SoundServerWatch::connectionsLost() != m_streamServer) {
        reopenSound();
        return;
    }
    if (m_ready) {
        m_player->play();
        m_ticker.start();
    }
}

void QtPlayerBackend::reopenSound()
{
    // The stream died with the server it stood on (a restart of the desktop's sound service while
    // the song rested): resumed, Qt's player wrote into it and crashed. The output goes, and comes
    // back on a stream of the server there is now, if one opens.
    m_player->setAudioOutput(nullptr);
    const int item = m_item;
    m_soundCheck.ask([this, item](SoundOutputCheck::Answer answer) {
        if (item != m_item || !m_ready || m_shutDown)
            return;
        if (answer == SoundOutputCheck::Answer::opens) {
            m_streamServer = SoundServerWatch::connectionsLost();
            m_player->setAudioOutput(m_audio);
        } else if (!m_hasPicture) {
            fail(answer == SoundOutputCheck::Answer::stalled ? soundServerStalled() : noSoundDevice());
            return;
        }
        if (m_wantsPlay) {
            m_player->play();
            m_ticker.start();
        }
    });
}

void QtPlayerBackend::pause()
{
    m_wantsPlay = false;
    m_ticker.stop();
    if (m_ready)
        m_player->pause();
}

void QtPlayerBackend::seek(double seconds, std::function<void()> done)
{
    const qint64 ms = std::llround(seconds * 1000.0);
    if (!m_ready) {
        m_pendingPosition = ms;
        if (done)
            QMetaObject::invokeMethod(this, std::move(done), Qt::QueuedConnection);
        return;
    }
    if (done)
        m_seeksWaiting.push_back(std::move(done));
    m_seekFallback.start();
    m_player->setPosition(ms);
}

void QtPlayerBackend::finishSeeks()
{
    m_seekFallback.stop();
    auto waiting = std::move(m_seeksWaiting);
    m_seeksWaiting.clear();
    for (auto& done : waiting)
        done();
}

void QtPlayerBackend::setVolume(float volume)
{
    m_volume = volume;
    if (m_audio)
        m_audio->setVolume(volume);
}

void QtPlayerBackend::setMuted(bool muted)
{
    m_muted = muted;
    if (m_audio)
        m_audio->setMuted(muted);
}

void QtPlayerBackend::fail(const QString& why)
{
    const int item = m_item;
    m_ready = false;
    m_ticker.stop();
    if (m_events.failed)
        m_events.failed(item, why);
}

} // namespace qm

#include "moc_QtPlayerBackend.cpp"
