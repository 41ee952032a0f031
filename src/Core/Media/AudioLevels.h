#pragma once

// The live level meter: six levels 0...1, low band first, of the sound playing now. Qt 6.4 gives no
// access to the samples its player plays, so a second decoder (FFmpeg, on a worker thread of its
// own) follows the player's position: it re-seeks when the player jumped more than 0.25 s away,
// decodes up to where the player is, and hands the analyser the 1,024 frames playing now once per
// 4,096 played. The model polls the analyser 30 times a second while live, lets the levels fall to
// rest (×0.84 per tick, gone below 0.01) when playback pauses, and drops the decoder when the item
// changes or the player stops. Main thread for the model; a file the decoder cannot read simply
// gives no levels (nothing is reported).

#include "Core/Media/LevelAnalyser.h"

#include <QObject>
#include <QTimer>
#include <QVariantList>

#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace qm {

// The decoder that follows the player, on its own thread. Any thread may set the target.
class LevelFollower {
public:
    LevelFollower(const QString& path, std::shared_ptr<LevelAnalyser> analyser);
    ~LevelFollower();   // stops and joins its thread

    void setTarget(double seconds);      // where the player is now
    void setRunning(bool running);       // paused: the decoder waits
    double decodedSeconds() const;       // how far it has decoded; -1 before it opened the file
    bool failed() const { return m_failed; }

private:
    void run(QString path);

    std::shared_ptr<LevelAnalyser> m_analyser;
    std::atomic<double> m_target{0};
    std::atomic<double> m_decoded{-1};
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_failed{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
};

class AudioLevels : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList bands READ bandList NOTIFY bandsChanged)
public:
    using Bands = std::array<float, 6>;

    explicit AudioLevels(QObject* parent = nullptr);
    ~AudioLevels() override;
    static AudioLevels& shared();

    const Bands& bands() const { return m_bands; }
    QVariantList bandList() const;
    bool isDecaying() const { return m_decaying; }
    bool isPolling() const { return m_poll.isActive(); }
    // The levels shown; the poll writes them (announced only when they change).
    void setBands(const Bands& bands);
    LevelFollower* follower() const { return m_follower.get(); }

    // A new item: the follower reads `path`; `position` tells where the player is (main thread).
    void follow(const QString& path, std::function<double()> position);
    void resume();
    void settle();
    void detach();
    // One poll of the analyser (the 30 Hz timer's work).
    void tick();

Q_SIGNALS:
    void bandsChanged();

private:

    Bands m_bands{};
    bool m_decaying = false;
    QTimer m_poll;
    std::shared_ptr<LevelAnalyser> m_analyser;
    std::unique_ptr<LevelFollower> m_follower;
    std::function<double()> m_position;
};

} // namespace qm
