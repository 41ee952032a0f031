#pragma once

// The one audio and video player of the process: a queue (the audio and video files of the list a
// file was started from), shuffle and repeat, seeking with a generation so that only the newest
// seek ends `isSeeking`, and a clock of position and duration observed on its own. It drives a
// PlayerBackend (Qt Multimedia in the program, a fake in tests), publishes NowPlaying, and calls
// `stateChanged` hooks (the desktop's media controls) on state changes only, never from the clock.
// A file that cannot be played stops the player and replaces the file-operation queue's notice
// with "Couldn't play that file"; the queue survives. Main thread only.

#include "Core/Media/PlayerBackend.h"
#include "Models/FileItem.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace qm {

class AudioLevels;

enum class RepeatMode { off, all, one };
QString repeatModeText(RepeatMode mode);                          // "off", "all", "one"
std::optional<RepeatMode> repeatModeFromText(const QString& text); // none for any other text

// Position and duration in seconds; changes up to four times a second while playing.
class PlaybackClock : public QObject {
    Q_OBJECT
    Q_PROPERTY(double currentTime READ currentTime WRITE setCurrentTime NOTIFY currentTimeChanged)
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
public:
    using QObject::QObject;
    double currentTime() const { return m_currentTime; }
    double duration() const { return m_duration; }
    void setCurrentTime(double seconds);   // a view writes it while scrubbing
    void setDuration(double seconds);
Q_SIGNALS:
    void currentTimeChanged();
    void durationChanged();
private:
    double m_currentTime = 0;
    double m_duration = 0;
};

class PlayerEngine : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasCurrent READ hasCurrent NOTIFY currentChanged)
    Q_PROPERTY(QString currentPath READ currentPath NOTIFY currentChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)
    Q_PROPERTY(QObject* clock READ clockObject CONSTANT)
    Q_PROPERTY(double volume READ volume WRITE setVolume NOTIFY volumeChanged)
    Q_PROPERTY(bool isMuted READ isMuted WRITE setMuted NOTIFY isMutedChanged)
    Q_PROPERTY(bool shuffle READ shuffle WRITE setShuffle NOTIFY shuffleChanged)
    Q_PROPERTY(QString repeatMode READ repeatModeName NOTIFY repeatModeChanged)
    Q_PROPERTY(bool showVideo READ showVideo WRITE setShowVideo NOTIFY showVideoChanged)
    Q_PROPERTY(bool isScrubbing READ isScrubbing WRITE setScrubbing NOTIFY isScrubbingChanged)
    Q_PROPERTY(bool isSeeking READ isSeeking NOTIFY isSeekingChanged)
    Q_PROPERTY(QObject* videoSource READ videoSource CONSTANT)

public:
    // The engine owns its backend. `random(n)` draws a queue position in [0, n) for shuffle;
    // `autoPlayNext` is read when a track ends (both default to the real ones).
    explicit PlayerEngine(std::unique_ptr<PlayerBackend> backend, QObject* parent = nullptr);
    ~PlayerEngine() override;

    // The program's engine over Qt Multimedia, made on first use.
    static PlayerEngine& shared();

    void setRandom(std::function<int(int count)> random) { m_random = std::move(random); }
    void setAutoPlayNext(std::function<bool()> autoPlayNext) { m_autoPlayNext = std::move(autoPlayNext); }
    // The level meter the engine drives (the program's own for the shared engine; none in tests).
    void setLevels(AudioLevels* levels) { m_levels = levels; }
    // Called after every state change (not from the clock); the desktop's media controls.
    void addStateListener(std::function<void()> listener) { m_stateListeners.push_back(std::move(listener)); }

    const std::optional<FileItem>& current() const { return m_current; }
    const QList<FileItem>& queue() const { return m_queue; }
    int index() const { return m_index; }
    bool hasCurrent() const { return m_current.has_value(); }
    QString currentPath() const { return m_current ? m_current->path : QString(); }
    bool isPlaying() const { return m_isPlaying; }
    PlaybackClock& clock() { return m_clock; }
    const PlaybackClock& clock() const { return m_clock; }
    QObject* clockObject() { return &m_clock; }
    double volume() const { return m_volume; }
    bool isMuted() const { return m_isMuted; }
    bool shuffle() const { return m_shuffle; }
    RepeatMode repeatMode() const { return m_repeatMode; }
    QString repeatModeName() const { return repeatModeText(m_repeatMode); }
    bool showVideo() const { return m_showVideo; }
    bool isScrubbing() const { return m_isScrubbing; }
    bool isSeeking() const { return m_isSeeking; }
    QObject* videoSource() { return m_backend->videoSource(); }
    PlayerBackend& backend() { return *m_backend; }
    // The number of the loaded item (a new one for every start); 0 when none is loaded.
    int itemNumber() const { return m_item; }

    void setVolume(double volume);     // every write reaches the player, equal or not
    void setMuted(bool muted);
    void setShuffle(bool shuffle);
    void setShowVideo(bool show);
    void setScrubbing(bool scrubbing);
    void setRepeatMode(RepeatMode mode);

    void play(const FileItem& item, const QList<FileItem>& queue);
    Q_INVOKABLE void togglePlayPause();
    Q_INVOKABLE void next();
    Q_INVOKABLE void previous();
    Q_INVOKABLE void seek(double seconds);
    Q_INVOKABLE void stop();
    Q_INVOKABLE void cycleRepeat();
    bool isCurrent(const FileItem& item) const { return m_current && m_current->path == item.path; }

    // The notice's texts.
    static QString failureTitle();                      // "Couldn't play that file"
    static QString failureReason(const QString& name);  // "<name>: this file can't be played."

Q_SIGNALS:
    void currentChanged();
    void isPlayingChanged();
    void volumeChanged();
    void isMutedChanged();
    void shuffleChanged();
    void repeatModeChanged();
    void showVideoChanged();
    void isScrubbingChanged();
    void isSeekingChanged();
    void seeked(double seconds);   // after every seek request, with the clamped target

private:
    void start(const FileItem& item);
    void comeToRest();
    void trackEnded(int item);
    void failed(int item, const QString& why);
    void setPlaying(bool playing);
    void setSeeking(bool seeking);
    void setCurrent(std::optional<FileItem> item);
    void stateChanged();
    void publishNowPlaying();

    std::unique_ptr<PlayerBackend> m_backend;
    std::optional<FileItem> m_current;
    QList<FileItem> m_queue;
    int m_index = 0;
    bool m_isPlaying = false;
    PlaybackClock m_clock;
    double m_volume = 0.85;
    bool m_isMuted = false;
    bool m_shuffle = false;
    RepeatMode m_repeatMode = RepeatMode::off;
    bool m_showVideo = false;
    bool m_isScrubbing = false;
    bool m_isSeeking = false;
    int m_seekGeneration = 0;
    int m_item = 0;        // the backend's number of the loaded item; 0: none
    int m_lastItem = 0;
    AudioLevels* m_levels = nullptr;
    std::function<int(int)> m_random;
    std::function<bool()> m_autoPlayNext;
    std::vector<std::function<void()>> m_stateListeners;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace qm
