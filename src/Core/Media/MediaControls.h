#pragma once

// The desktop's media keys and its player controls over MPRIS: the service
// "org.mpris.MediaPlayer2.quillmoor" at "/org/mpris/MediaPlayer2" on the session bus. Play, Pause,
// PlayPause, Next, Previous, Stop, Seek (an offset in µs) and SetPosition (the current track only)
// call the player engine with its own rules (a seek from another program is clamped like a drag);
// Play, Pause and PlayPause do nothing without an item, Next and Previous nothing with an empty
// queue. Metadata (title, artist list, album, length in µs, the 40-point cover as a 0600 file under
// $XDG_RUNTIME_DIR), PlaybackStatus and Position are read live; a started item whose cover is not at
// hand has it fetched once, and the metadata is announced again when it arrives for that same item; PropertiesChanged is sent on state
// changes only (never for the moving position) and Seeked after every seek. Raise runs the hook
// the application gives (it shows the window).
// Main thread only. A bus that cannot be reached, or a name already taken, leaves the controls off
// (registered() says so); nothing else changes.

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>

namespace qm {

class PlayerEngine;

class MediaControls : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kService = "org.mpris.MediaPlayer2.quillmoor";
    static constexpr const char* kPath = "/org/mpris/MediaPlayer2";

    MediaControls(PlayerEngine& engine, QDBusConnection bus, QObject* parent = nullptr);
    ~MediaControls() override;

    // What the application gives (App/ShellWiring): Raise's window, the cover at hand and the fetch
    // of a missing one. Unset: Raise does nothing and the metadata carries no cover.
    struct Hooks {
        std::function<void()> raise;
        // The PNG bytes of the file's 40-point cover when one is at hand (never waits).
        std::function<QByteArray(const QString& path)> cover;
        // Fetches a missing cover and runs `arrived` on the main thread when it is there.
        std::function<void(const QString& path, std::function<void()> arrived)> coverFetch;
    };

    bool registered() const { return m_registered; }
    const Hooks& hooks() const { return m_hooks; }
    void setRaise(std::function<void()> raise) { m_hooks.raise = std::move(raise); }
    void setCover(std::function<QByteArray(const QString& path)> cover) { m_hooks.cover = std::move(cover); }
    void setCoverFetch(std::function<void(const QString& path, std::function<void()> arrived)> fetch)
    {
        m_hooks.coverFetch = std::move(fetch);
    }

    // What the properties read.
    QString playbackStatus() const;     // "Playing", "Paused", "Stopped"
    QVariantMap metadata() const;
    qlonglong position() const;         // µs
    QString trackId() const;            // an object path naming the loaded item

    // The commands (the adaptor's methods call these).
    void play();
    void pause();
    void playPause();
    void next();
    void previous();
    void stop();
    void seekBy(qlonglong offsetMicros);
    void setPosition(const QString& trackId, qlonglong positionMicros);
    void raise();

    // Where the cover of item `number` is written, under $XDG_RUNTIME_DIR; empty when there is none.
    static QString coverFolder();

private:
    void publishChanges();
    void sendChanged(const QString& interface, const QVariantMap& changed);
    QString writeCover() const;

    PlayerEngine& m_engine;
    QDBusConnection m_bus;
    bool m_registered = false;
    Hooks m_hooks;
    int m_fetchedItem = 0;   // the item whose missing cover was last asked for
    QVariantMap m_lastPlayer;   // the player properties last announced
    mutable QString m_coverFile;
    mutable int m_coverItem = 0;
};

} // namespace qm
