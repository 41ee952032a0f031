#pragma once

// The real player: Qt Multimedia's QMediaPlayer with a QAudioOutput. A file is first read as media
// on a worker (a regular file only, with a time budget), so a FIFO, a hung demuxer or a file that is
// not media never blocks the main thread and fails with a sentence; only then does the player get
// it. Each file plays on a sound stream opened for it, so a stream that died with its sound server
// (a restart of the desktop's sound service) is not written into by the next file. The position is
// reported every 0.25 s while playing; the end of the media and the player's errors become the
// `ended` and `failed` events. With no sound device, a file with sound and no
// picture fails ("No sound output device is available."). A film keeps playing while its picture
// is not shown (minimised to the bar): the player draws into a sink of our own until a picture
// takes over. A song plays without any sink, whatever cover (an attached picture) it carries. Qt's player, and with it Qt Multimedia's FFmpeg backend and the libraries it loads
// (some 17 MiB resident), is made with the first file loaded or picture asked for. Main thread only.

#include "Core/Media/PlayerBackend.h"
#include "Core/Media/SoundOutputCheck.h"

#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <memory>
#include <optional>

class QAudioOutput;
class QMediaPlayer;
class QVideoSink;

namespace qm {

class Mailbox;

class QtPlayerBackend : public QObject, public PlayerBackend {
    Q_OBJECT
public:
    explicit QtPlayerBackend(QObject* parent = nullptr);
    ~QtPlayerBackend() override;

    void load(int item, const QString& path) override;
    void unload() override;
    void play() override;
    void pause() override;
    void seek(double seconds, std::function<void()> done) override;
    void setVolume(float volume) override;
    void setMuted(bool muted) override;
    QObject* videoSource() override;
    double position() const override;

    // Stops playback and destroys Qt's player, its sound output and our sink, on this thread and
    // before the application object goes: nothing of the player runs once this returns. Runs when
    // the event loop ends; later calls find no player and load nothing.
    void shutDown();

    // The text of a failure when no sound device exists.
    static QString noSoundDevice();
    // The text of a failure when the sound server takes no new stream in time (busy or stalled).
    static QString soundServerStalled();
    // Qt 6.4 picks GStreamer unless told otherwise; we play through FFmpeg (the same decoders as
    // the probe) unless the user chose a backend. Before the first player is made.
    static void chooseMediaBackend();
    // Whether the desktop offers a sound output that opens now (a sound server that went away
    // offers none, though Qt may still list its devices). Waits on the sound server: the player
    // asks through m_soundCheck, which runs it off the main thread. Any thread.
    static bool hasSoundDevice();

private:
    QMediaPlayer* player();   // made on first use
    void checked(int item, const QString& path, bool playable, double duration, bool hasVideo, bool hasAudio);
    void start(int item, const QString& path, double duration, bool hasVideo, bool hasAudio, SoundOutputCheck::Answer sound);
    // Gives the player a sink for a film (the picture shown, else our stand-in), and none for a
    // file without a picture.
    void showPicture(bool hasPicture);
    // Gives the player a stream on the sound server there is now, then plays if still wanted.
    void reopenSound();
    void finishSeeks();
    void fail(const QString& why);

    QMediaPlayer* m_player = nullptr;
    QAudioOutput* m_audio = nullptr;
    QVideoSink* m_idleSink = nullptr;   // takes a film's frames while no picture is shown
    bool m_hasPicture = true;           // the item is a film (a song's cover is no picture)
    QPointer<QObject> m_parkedOutput;   // the picture shown, held back while a song plays
    float m_volume = 1.0f;
    bool m_muted = false;
    QTimer m_ticker;
    QTimer m_seekFallback;
    QThreadPool m_checks;
    SoundOutputCheck m_soundCheck;
    std::shared_ptr<Mailbox> m_mailbox;
    int m_item = 0;
    bool m_ready = false;       // the player has the item's source
    bool m_shutDown = false;    // the program is ending: no player any more
    bool m_wantsPlay = false;
    int m_streamServer = 0;     // the sound server's losses when the item's stream was opened
    std::optional<qint64> m_pendingPosition;
    std::vector<std::function<void()>> m_seeksWaiting;
};

} // namespace qm
