#pragma once

// The player the engine drives: loads one file at a time, plays, pauses, seeks, and reports back
// through the events the engine sets. Each load carries the engine's item number, and every event
// names the item it is about, so the engine drops events of an item it has moved past. The real
// one is QtPlayerBackend (Qt Multimedia); tests drive the engine with a fake. Main thread only;
// failures arrive as the `failed` event with a sentence saying why.

#include <QString>

#include <functional>

class QObject;

namespace qm {

class PlayerBackend {
public:
    struct Events {
        std::function<void(int item, double seconds)> time;      // at most every 0.25 s of playback
        std::function<void(int item, double seconds)> duration;  // a usable duration was read
        std::function<void(int item)> ended;                     // played to its end
        std::function<void(int item, const QString& why)> failed;
    };

    virtual ~PlayerBackend() = default;

    void setEvents(Events events) { m_events = std::move(events); }

    // Makes `path` the loaded file (the previous one is dropped), not yet playing.
    virtual void load(int item, const QString& path) = 0;
    // Drops the loaded file; no event follows for it.
    virtual void unload() = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    // Moves to `seconds`; `done` runs on the main thread once the move finished (or was overtaken).
    virtual void seek(double seconds, std::function<void()> done) = 0;
    virtual void setVolume(float volume) = 0;
    virtual void setMuted(bool muted) = 0;
    // Where playback is now, in seconds, between the 0.25 s reports (the level meter follows it).
    virtual double position() const { return 0; }
    // The object a video surface attaches to (QMediaPlayer for the real one); none for a fake.
    virtual QObject* videoSource() { return nullptr; }

protected:
    Events m_events;
};

} // namespace qm
