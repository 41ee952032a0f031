/*
 * Puts the player engine on D-Bus as an MPRIS player. Two adaptors attached to the MediaControls
 * object answer property reads and calls by forwarding them to it or to the engine. Changes travel
 * the other way: the engine's state listener runs publishChanges(), which compares the current
 * properties with the last announced set and sends only the differences. Building the metadata
 * also writes the loaded item's cover to a file, which is reused while that item stays loaded and
 * removed in the destructor.
 */
#include "Core/Media/MediaControls.h"

#include "Core/Media/PlayerEngine.h"
#include "Platform/OwnFileWriter.h"
#include "Platform/OwnFolder.h"

#include <QDBusAbstractAdaptor>
#include <QPointer>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cmath>

#include <unistd.h>

namespace qm {

namespace {

constexpr const char* kMediaControlsPlayerInterface = "org.mpris.MediaPlayer2.Player";

} // namespace

// org.mpris.MediaPlayer2: who we are, and Raise.
class MediaControlsRoot : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ schemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ mimeTypes)
public:
    // The host becomes the parent, which both attaches the adaptor to the exported object and ties
    // its lifetime to it.
    MediaControlsRoot(MediaControls* controls, QObject* host) : QDBusAbstractAdaptor(host), m_controls(controls) {}
    bool canQuit() const { return false; }
    bool canRaise() const { return true; }
    bool hasTrackList() const { return false; }
    QString identity() const { return QStringLiteral("Quillmoor"); }
    QString desktopEntry() const { return QStringLiteral("app.quillmoor.Quillmoor"); }
    QStringList schemes() const { return {}; }
    QStringList mimeTypes() const { return {}; }
public Q_SLOTS:
    void Raise() { m_controls->raise(); }
    // Does nothing, in step with CanQuit being false.
    void Quit() {}
private:
    MediaControls* m_controls;
};

// org.mpris.MediaPlayer2.Player: the transport.
class MediaControlsPlayer : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ rate WRITE setRate)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(double MinimumRate READ rate)
    Q_PROPERTY(double MaximumRate READ rate)
    Q_PROPERTY(bool CanGoNext READ canGo)
    Q_PROPERTY(bool CanGoPrevious READ canGo)
    Q_PROPERTY(bool CanPlay READ canPlay)
    Q_PROPERTY(bool CanPause READ canPlay)
    Q_PROPERTY(bool CanSeek READ canPlay)
    Q_PROPERTY(bool CanControl READ canControl)
public:
    MediaControlsPlayer(MediaControls* controls, PlayerEngine* engine, QObject* host)
        : QDBusAbstractAdaptor(host), m_controls(controls), m_engine(engine) {}
    QString playbackStatus() const { return m_controls->playbackStatus(); }
    // MinimumRate and MaximumRate read this getter too, so clients see a range of exactly 1 and a
    // written rate is ignored.
    double rate() const { return 1.0; }
    void setRate(double) {}
    QVariantMap metadata() const { return m_controls->metadata(); }
    // Muted reads as 0 whatever volume the engine holds. publishChanges() applies the same rule,
    // and the two must stay alike or a client would read one value and be told another.
    double volume() const { return m_engine->isMuted() ? 0.0 : m_engine->volume(); }
    // A NaN compares false with both bounds, so std::clamp alone would not catch it. It becomes 0
    // first, and so does an infinite value, even a positive one.
    void setVolume(double v) { m_engine->setVolume(std::clamp(std::isfinite(v) ? v : 0.0, 0.0, 1.0)); }
    qlonglong position() const { return m_controls->position(); }
    // Serves both directions: a queue with anything in it offers Next and Previous, even at its
    // first or last item.
    bool canGo() const { return !m_engine->queue().isEmpty(); }
    bool canPlay() const { return m_engine->hasCurrent(); }
    bool canControl() const { return true; }
public Q_SLOTS:
    void Play() { m_controls->play(); }
    void Pause() { m_controls->pause(); }
    void PlayPause() { m_controls->playPause(); }
    void Stop() { m_controls->stop(); }
    void Next() { m_controls->next(); }
    void Previous() { m_controls->previous(); }
    void Seek(qlonglong offset) { m_controls->seekBy(offset); }
    void SetPosition(const QDBusObjectPath& track, qlonglong position) { m_controls->setPosition(track.path(), position); }
    // Ignored, in step with the empty lists of URI schemes and MIME types on the root interface.
    void OpenUri(const QString&) {}
Q_SIGNALS:
    void Seeked(qlonglong position);
private:
    MediaControls* m_controls;
    PlayerEngine* m_engine;
};

MediaControls::MediaControls(PlayerEngine& engine, QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_engine(engine)
    , m_bus(std::move(bus))
{
    // Registering the object exports the adaptors hanging from it, so they are made first. As
    // children of this object they need no delete.
    new MediaControlsRoot(this, this);
    auto* player = new MediaControlsPlayer(this, &m_engine, this);
    // The object goes up before the name, so a client that sees the service finds something at its
    // path. If the name is taken the object is withdrawn again, and m_registered stays false,
    // which silences sendChanged() and the clean-up of the bus in the destructor.
    if (m_bus.isConnected() && m_bus.registerObject(QString::fromLatin1(kPath), this)) {
        m_registered = m_bus.registerService(QString::fromLatin1(kService));
        if (!m_registered)
            m_bus.unregisterObject(QString::fromLatin1(kPath));
    }
    // The listener is not taken off in the destructor; the QPointer keeps a later engine change
    // from reaching a deleted object.
    m_engine.addStateListener([this, alive = QPointer<MediaControls>(this)] {
        if (alive)
            publishChanges();
    });
    // With the adaptor as context, the connection ends when it is deleted. Seconds become whole
    // microseconds: 1.5 gives 1,500,000.
    connect(&m_engine, &PlayerEngine::seeked, player, [player](double seconds) {
        Q_EMIT player->Seeked(qlonglong(std::llround(seconds * 1e6)));
    });
    // No hook can be set yet, so this round neither fetches nor writes a cover; it gives
    // m_lastPlayer its first full set.
    publishChanges();
}

MediaControls::~MediaControls()
{
    if (m_registered) {
        m_bus.unregisterService(QString::fromLatin1(kService));
        m_bus.unregisterObject(QString::fromLatin1(kPath));
    }
    // From our own folder as opened now: one swapped for a link since the cover was written is
    // not deleted through.
    if (!m_coverFile.isEmpty()) {
        const QFileInfo cover(m_coverFile);
        const OwnFolder dir = OwnFolder::open(cover.path());
        if (dir.isOpen())
            dir.removeFile(QFile::encodeName(cover.fileName()));
    }
}

QString MediaControls::playbackStatus() const
{
    if (!m_engine.hasCurrent())
        return QStringLiteral("Stopped");
    return m_engine.isPlaying() ? QStringLiteral("Playing") : QStringLiteral("Paused");
}

QString MediaControls::trackId() const
{
    if (!m_engine.hasCurrent())
        return QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");
    // Item 7 gives /org/quillmoor/track/7. A file name could not serve here, since an object path
    // allows only ASCII letters, digits and underscores between its slashes.
    return QStringLiteral("/org/quillmoor/track/%1").arg(m_engine.itemNumber());
}

QVariantMap MediaControls::metadata() const
{
    QVariantMap map;
    if (!m_engine.hasCurrent())
        return map;
    const FileItem& item = *m_engine.current();
    // Wrapped as an object path so that it travels with that D-Bus type and not as a plain string.
    map.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(trackId())));
    // A title that is present but empty counts as none, and the file name stands in for it.
    const bool titled = item.media && item.media->title && !item.media->title->isEmpty();
    map.insert(QStringLiteral("xesam:title"), titled ? *item.media->title : item.name);
    map.insert(QStringLiteral("xesam:url"), item.url().toString());
    map.insert(QStringLiteral("mpris:length"), qlonglong(std::llround(m_engine.clock().duration() * 1e6)));
    if (item.media && item.media->artist)
        map.insert(QStringLiteral("xesam:artist"), QStringList{*item.media->artist});
    if (item.media && item.media->album)
        map.insert(QStringLiteral("xesam:album"), *item.media->album);
    // A mere read of the metadata can therefore write a file; writeCover() remembers the result,
    // so repeated reads of one item do not write it again.
    const QString cover = writeCover();
    if (!cover.isEmpty())
        map.insert(QStringLiteral("mpris:artUrl"), QUrl::fromLocalFile(cover).toString());
    return map;
}

qlonglong MediaControls::position() const
{
    return qlonglong(std::llround(m_engine.clock().currentTime() * 1e6));
}

void MediaControls::play()
{
    // The engine is driven by a toggle here, so without the isPlaying() test a Play sent during
    // playback would pause it. pause() has the opposite test for the same reason.
    if (m_engine.hasCurrent() && !m_engine.isPlaying())
        m_engine.togglePlayPause();
}

void MediaControls::pause()
{
    if (m_engine.hasCurrent() && m_engine.isPlaying())
        m_engine.togglePlayPause();
}

void MediaControls::playPause()
{
    if (m_engine.hasCurrent())
        m_engine.togglePlayPause();
}

void MediaControls::next()
{
    if (!m_engine.queue().isEmpty())
        m_engine.next();
}

void MediaControls::previous()
{
    if (!m_engine.queue().isEmpty())
        m_engine.previous();
}

void MediaControls::stop()
{
    m_engine.stop();
}

void MediaControls::seekBy(qlonglong offsetMicros)
{
    // The target is not bounded here: an offset of -10,000,000 at 4 s asks the engine for -6 s,
    // and its seek() has to deal with that.
    if (m_engine.hasCurrent())
        m_engine.seek(m_engine.clock().currentTime() + double(offsetMicros) / 1e6);
}

// The id ties the request to one loaded item, so a client still holding the previous track's id
// cannot move the new one. A position outside the track is dropped, where seekBy() would pass it
// on.
void MediaControls::setPosition(const QString& track, qlonglong positionMicros)
{
    // Only for the loaded track, and only inside it, as the protocol asks.
    if (!m_engine.hasCurrent() || track != trackId() || positionMicros < 0
        || double(positionMicros) / 1e6 > m_engine.clock().duration())
        return;
    m_engine.seek(double(positionMicros) / 1e6);
}

void MediaControls::raise()
{
    if (m_hooks.raise)
        m_hooks.raise();
}

QString MediaControls::coverFolder()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    // The empty result makes writeCover() give up, so without a runtime folder the metadata simply
    // has no cover.
    if (runtime.isEmpty())
        return QString();
    return QFile::decodeName(runtime) + QStringLiteral("/quillmoor");
}

QString MediaControls::writeCover() const
{
    if (!m_hooks.cover || !m_engine.hasCurrent())
        return QString();
    // Only a cover that was written is reused. After a failure the hook is asked again on the next
    // call, which is how a cover fetched later gets in.
    if (m_coverItem == m_engine.itemNumber() && !m_coverFile.isEmpty())
        return m_coverFile;
    const QByteArray png = m_hooks.cover(m_engine.current()->path);
    const QString folder = coverFolder();
    if (png.isEmpty() || folder.isEmpty())
        return QString();
    // Our own folder, 0700; a link, a file or someone else's folder in its place is not used.
    const OwnFolder dir = OwnFolder::open(folder, OwnFolder::Make::Private);
    if (!dir.isOpen())
        return QString();
    const QByteArray name = "cover-" + QByteArray::number(m_engine.itemNumber()) + ".png";
    OwnFileWriter file(dir, name);
    // A short write or a failed commit leaves the item without a cover path, so clients are not
    // pointed at a partial file.
    const bool written = file.open() && file.write(png) == png.size()
                         && file.commit(OwnFileWriter::Replace::Always, OwnFileWriter::Sync::No);
    // A file left from an earlier item goes once the new one has been tried, whether or not that
    // worked: moving from item 3 to 4 removes cover-3.png. Only the file name is used, so the
    // removal stays inside the folder opened above.
    if (!m_coverFile.isEmpty() && m_coverFile != folder + QLatin1Char('/') + QString::fromLatin1(name))
        dir.removeFile(QFile::encodeName(QFileInfo(m_coverFile).fileName()));
    m_coverFile = written ? folder + QLatin1Char('/') + QString::fromLatin1(name) : QString();
    m_coverItem = m_engine.itemNumber();
    return m_coverFile;
}

void MediaControls::publishChanges()
{
    // Once per started item: a cover not at hand is fetched, and announced if it comes in time.
    if (m_engine.hasCurrent() && m_engine.itemNumber() != m_fetchedItem && m_hooks.coverFetch) {
        // Marked before anything is asked for, because the fetch may call back into
        // publishChanges() at once; the mark keeps that call from fetching again.
        m_fetchedItem = m_engine.itemNumber();
        if (writeCover().isEmpty()) {
            // alive is tested first, since the other tests read members of this object. The item
            // number drops a cover that arrives after another item has started.
            m_hooks.coverFetch(m_engine.current()->path, [this, alive = QPointer<MediaControls>(this), item = m_fetchedItem] {
                if (alive && m_engine.hasCurrent() && m_engine.itemNumber() == item)
                    publishChanges();
            });
        }
    }
    QVariantMap now;
    now.insert(QStringLiteral("PlaybackStatus"), playbackStatus());
    now.insert(QStringLiteral("Metadata"), metadata());
    now.insert(QStringLiteral("CanPlay"), m_engine.hasCurrent());
    now.insert(QStringLiteral("CanPause"), m_engine.hasCurrent());
    now.insert(QStringLiteral("CanSeek"), m_engine.hasCurrent());
    now.insert(QStringLiteral("CanGoNext"), !m_engine.queue().isEmpty());
    now.insert(QStringLiteral("CanGoPrevious"), !m_engine.queue().isEmpty());
    now.insert(QStringLiteral("Volume"), m_engine.isMuted() ? 0.0 : m_engine.volume());
    QVariantMap changed;
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        // A key not announced before gives an invalid QVariant, so the first round counts
        // everything as changed. Metadata is compared as one map: a new cover alone sends all of
        // it again, while a pause normally sends just PlaybackStatus.
        if (m_lastPlayer.value(it.key()) != it.value())
            changed.insert(it.key(), it.value());
    }
    m_lastPlayer = now;
    if (!changed.isEmpty())
        sendChanged(QString::fromLatin1(kMediaControlsPlayerInterface), changed);
}

void MediaControls::sendChanged(const QString& interface, const QVariantMap& changed)
{
    if (!m_registered)
        return;
    QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(kPath), QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    // The last argument lists properties whose values are withheld; it is empty because the new
    // values are sent along.
    signal << interface << changed << QStringList();
    m_bus.send(signal);
}

} // namespace qm

#include "MediaControls.moc"

#include "moc_MediaControls.cpp"
