#pragma once

// What the player has loaded now, for views and panels that show it without reaching into the
// player: the item's path and title, the position and duration in seconds, and whether it plays.
// One shared instance, written only by the player engine (publish) and read by anyone else; every
// real change announces `changed` once. No item: empty path and title, zero times, not playing.
// Main thread only; it cannot fail.

#include <QObject>
#include <QString>

namespace qm {

struct NowPlayingState {
    QString path;
    QString title;
    double position = 0;   // seconds
    double duration = 0;   // seconds; 0 while unknown
    bool playing = false;

    bool operator==(const NowPlayingState&) const = default;
};

class NowPlaying : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString path READ path NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(double position READ position NOTIFY changed)
    Q_PROPERTY(double duration READ duration NOTIFY changed)
    Q_PROPERTY(bool playing READ playing NOTIFY changed)
    Q_PROPERTY(bool hasItem READ hasItem NOTIFY changed)

public:
    explicit NowPlaying(QObject* parent = nullptr) : QObject(parent) {}

    static NowPlaying& shared();

    const NowPlayingState& state() const { return m_state; }
    QString path() const { return m_state.path; }
    QString title() const { return m_state.title; }
    double position() const { return m_state.position; }
    double duration() const { return m_state.duration; }
    bool playing() const { return m_state.playing; }
    bool hasItem() const { return !m_state.path.isEmpty(); }

    // The player engine's: replaces the state; announces only a real change.
    void publish(const NowPlayingState& state);

Q_SIGNALS:
    void changed();

private:
    NowPlayingState m_state;
};

} // namespace qm
