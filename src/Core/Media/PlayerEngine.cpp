/*
 * Runs playback over a queue of files: it tells the backend what to do and keeps the state that
 * the user interface shows. play() builds the queue, and start() loads one entry under a fresh
 * item number; next(), previous() and trackEnded() choose an entry and go through start() again,
 * or rewind the current one. Backend events come back with their item number, and those that do
 * not match m_item are dropped. Position and duration live in the clock, whose time changes, like
 * stateChanged(), pass the state on to NowPlaying.
 */
#include "Core/Media/PlayerEngine.h"

#include "Core/Media/AudioLevels.h"
#include "Core/Media/NowPlaying.h"
#include "Core/Media/QtPlayerBackend.h"
#include "Core/Operations/FileOperationQueue.h"
#include "Core/Operations/OperationNotice.h"
#include "Core/Settings/AppSettings.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <cmath>

namespace qm {

namespace {

QString playerEngineText(const char* text)
{
    return QCoreApplication::translate("PlayerEngine", text);
}

} // namespace

QString repeatModeText(RepeatMode mode)
{
    switch (mode) {
    case RepeatMode::all: return QStringLiteral("all");
    case RepeatMode::one: return QStringLiteral("one");
    case RepeatMode::off: break;
    }
    return QStringLiteral("off");
}

// The reverse of repeatModeText(). The match is exact and case-sensitive, and unknown text gives
// none, so the caller chooses the fallback.
std::optional<RepeatMode> repeatModeFromText(const QString& text)
{
    if (text == QLatin1String("off"))
        return RepeatMode::off;
    if (text == QLatin1String("all"))
        return RepeatMode::all;
    if (text == QLatin1String("one"))
        return RepeatMode::one;
    return std::nullopt;
}

// Signals only a real change. NowPlaying is updated from this signal, so an equal time causes no
// work there.
void PlaybackClock::setCurrentTime(double seconds)
{
    if (seconds == m_currentTime)
        return;
    m_currentTime = seconds;
    Q_EMIT currentTimeChanged();
}

void PlaybackClock::setDuration(double seconds)
{
    if (seconds == m_duration)
        return;
    m_duration = seconds;
    Q_EMIT durationChanged();
}

PlayerEngine::PlayerEngine(std::unique_ptr<PlayerBackend> backend, QObject* parent)
    : QObject(parent)
    , m_backend(std::move(backend))
    , m_random([](int count) { return int(QRandomGenerator::global()->bounded(count)); })
    , m_autoPlayNext([] { return AppSettings::shared().autoPlayNext(); })
{
    m_backend->setVolume(float(m_volume));
    PlayerBackend::Events events;
    // The callbacks hold only a weak reference to this token. Once the engine is gone it has
    // expired, and they return before touching `this`.
    std::weak_ptr<bool> alive = m_alive;
    events.time = [this, alive](int item, double seconds) {
        // While the user drags the slider or a seek is under way, reports of the old position
        // would pull the clock back from the chosen one.
        if (alive.expired() || item != m_item || m_isScrubbing || m_isSeeking)
            return;
        m_clock.setCurrentTime(seconds);
        publishNowPlaying();
    };
    events.duration = [this, alive](int item, double seconds) {
        // An unusable duration is ignored, which keeps the one start() took from the item's media
        // facts.
        if (alive.expired() || item != m_item || !std::isfinite(seconds) || seconds <= 0)
            return;
        m_clock.setDuration(seconds);
        stateChanged();
    };
    events.ended = [this, alive](int item) {
        if (!alive.expired())
            trackEnded(item);
    };
    events.failed = [this, alive](int item, const QString& why) {
        if (!alive.expired())
            failed(item, why);
    };
    m_backend->setEvents(std::move(events));
    // Covers the time changes made by start(), seek() and stop() as well; NowPlaying drops a state
    // equal to the last one.
    connect(&m_clock, &PlaybackClock::currentTimeChanged, this, [this] { publishNowPlaying(); });
}

PlayerEngine::~PlayerEngine()
{
    *m_alive = false;
    // Expires the weak references held by the backend and seek callbacks.
    m_alive.reset();
}

PlayerEngine& PlayerEngine::shared()
{
    static PlayerEngine* engine = [] {   // lives to the end of the process
        QtPlayerBackend::chooseMediaBackend();
        auto* shared = new PlayerEngine(std::make_unique<QtPlayerBackend>());
        shared->setLevels(&AudioLevels::shared());
        return shared;
    }();
    return *engine;
}

QString PlayerEngine::failureTitle()
{
    return playerEngineText("Couldn't play that file");
}

QString PlayerEngine::failureReason(const QString& name)
{
    return playerEngineText("%1: this file can't be played.").arg(name);
}

void PlayerEngine::setVolume(double volume)
{
    // The backend is told even when the value is unchanged; only the signal depends on a change.
    m_backend->setVolume(float(volume));
    if (volume == m_volume)
        return;
    m_volume = volume;
    Q_EMIT volumeChanged();
}

void PlayerEngine::setMuted(bool muted)
{
    m_backend->setMuted(muted);
    if (muted == m_isMuted)
        return;
    m_isMuted = muted;
    Q_EMIT isMutedChanged();
}

void PlayerEngine::setShuffle(bool shuffle)
{
    if (shuffle == m_shuffle)
        return;
    m_shuffle = shuffle;
    Q_EMIT shuffleChanged();
}

void PlayerEngine::setShowVideo(bool show)
{
    if (show == m_showVideo)
        return;
    m_showVideo = show;
    Q_EMIT showVideoChanged();
}

void PlayerEngine::setScrubbing(bool scrubbing)
{
    if (scrubbing == m_isScrubbing)
        return;
    m_isScrubbing = scrubbing;
    Q_EMIT isScrubbingChanged();
}

void PlayerEngine::setRepeatMode(RepeatMode mode)
{
    if (mode == m_repeatMode)
        return;
    m_repeatMode = mode;
    Q_EMIT repeatModeChanged();
}

void PlayerEngine::setPlaying(bool playing)
{
    if (playing == m_isPlaying)
        return;
    m_isPlaying = playing;
    Q_EMIT isPlayingChanged();
}

void PlayerEngine::setSeeking(bool seeking)
{
    if (seeking == m_isSeeking)
        return;
    m_isSeeking = seeking;
    Q_EMIT isSeekingChanged();
}

void PlayerEngine::setCurrent(std::optional<FileItem> item)
{
    // Compared before the move below, which replaces the old item.
    const bool same = item.has_value() == m_current.has_value() && (!item || *item == *m_current);
    m_current = std::move(item);
    if (!same)
        Q_EMIT currentChanged();
}

// Keeps only the playable entries of `queue`, in their order; when none is left, the queue is the
// item alone.
void PlayerEngine::play(const FileItem& item, const QList<FileItem>& queue)
{
    QList<FileItem> kept;
    for (const FileItem& entry : queue) {
        if (entry.kind.isPlayable())
            kept.append(entry);
    }
    if (kept.isEmpty())
        kept = {item};
    m_queue = kept;
    m_index = 0;
    for (int i = 0; i < kept.size(); ++i) {
        // Matched by path, and the first match wins when a file is queued twice.
        if (kept.at(i).path == item.path) {
            m_index = i;
            break;
        }
    }
    start(m_queue.at(m_index));
}

void PlayerEngine::start(const FileItem& item)
{
    setCurrent(item);
    m_clock.setCurrentTime(0);
    setScrubbing(false);
    setSeeking(false);
    // A first value from the facts already known, or 0; the backend's duration event replaces it
    // once a usable one is read.
    m_clock.setDuration(item.media ? item.media->duration : 0);
    // Every start gets a new number, even for the same file, so a late event from the previous
    // load no longer matches. stop() resets m_item but not m_lastItem, so numbers are not used
    // again.
    m_item = ++m_lastItem;
    m_backend->load(m_item, item.path);
    m_backend->setVolume(float(m_volume));
    m_backend->play();
    setPlaying(true);
    // Only turned on here: an audio file that follows leaves the setting alone, and stop() turns
    // it off.
    if (item.kind == FileKind::video)
        setShowVideo(true);
    if (m_levels) {
        // The level meter is given a function rather than a value, so it can ask for the position
        // between the backend's time reports.
        m_levels->follow(item.path, [this] { return m_backend->position(); });
        m_levels->resume();
    }
    stateChanged();
}

void PlayerEngine::togglePlayPause()
{
    if (!m_current)
        return;
    if (m_isPlaying) {
        m_backend->pause();
        setPlaying(false);
        if (m_levels)
            m_levels->settle();
    } else {
        m_backend->play();
        setPlaying(true);
        if (m_levels)
            m_levels->resume();
    }
    stateChanged();
}

// Rewinds and pauses but keeps the current item loaded, so togglePlayPause() can play it again
// from the beginning.
void PlayerEngine::comeToRest()
{
    seek(0);
    m_backend->pause();
    setPlaying(false);
    if (m_levels)
        m_levels->settle();
    stateChanged();
}

void PlayerEngine::next()
{
    if (m_queue.isEmpty())
        return;
    // Shuffle is checked first, so with it on the queue has no end and the repeat mode plays no
    // part here. The same entry may be drawn twice running.
    if (m_shuffle) {
        // The clamp keeps the index inside the queue whatever number the random function returns.
        m_index = std::clamp(m_random(int(m_queue.size())), 0, int(m_queue.size()) - 1);
        start(m_queue.at(m_index));
    } else if (m_index + 1 < m_queue.size()) {
        ++m_index;
        start(m_queue.at(m_index));
    } else if (m_repeatMode == RepeatMode::all) {
        m_index = 0;
        start(m_queue.at(m_index));
    } else {
        comeToRest();
    }
}

void PlayerEngine::previous()
{
    if (m_queue.isEmpty())
        return;
    // More than three seconds in, the current file restarts; at exactly 3.0 or earlier the engine
    // goes back one entry.
    if (m_clock.currentTime() > 3.0) {
        seek(0);
        return;
    }
    // With five entries, index 2 goes to 1 and index 0 wraps to 4, whatever the repeat mode. An
    // index past the end, say 7, is first cut to 5 and so also gives 4.
    m_index = m_index > 0 ? std::min(m_index, int(m_queue.size())) - 1 : int(m_queue.size()) - 1;
    start(m_queue.at(m_index));
}

void PlayerEngine::seek(double seconds)
{
    // A request that is not a number goes to 0 (std::min would keep the duration for it).
    double target = std::isnan(seconds) ? 0 : std::min(m_clock.duration(), seconds);
    // With a duration of 200, a request for 250 goes to 200 and one for -5 to 0. While the
    // duration is still 0, every request ends at 0.
    if (std::isnan(target) || target < 0)
        target = 0;
    // The clock moves before the backend does, so the display shows the target at once.
    m_clock.setCurrentTime(target);
    const int generation = ++m_seekGeneration;
    setSeeking(true);
    std::weak_ptr<bool> alive = m_alive;
    m_backend->seek(target, [this, alive, generation] {
        // Only the newest seek may end the seeking state. When a second one starts before the
        // first reports back, the first finds an older generation and leaves the flag set.
        if (!alive.expired() && generation == m_seekGeneration)
            setSeeking(false);
    });
    stateChanged();
    Q_EMIT seeked(target);
}

void PlayerEngine::stop()
{
    m_backend->pause();
    m_backend->unload();
    // No longer the number of the dropped load, so its late events are ignored. The queue and
    // index stay, and next() can carry on from them.
    m_item = 0;
    if (m_levels)
        m_levels->detach();
    setPlaying(false);
    setScrubbing(false);
    setSeeking(false);
    // Cleared before the clock is reset: that reset publishes, and would otherwise announce the
    // old item at time 0.
    setCurrent(std::nullopt);
    setShowVideo(false);
    m_clock.setCurrentTime(0);
    m_clock.setDuration(0);
    stateChanged();
}

void PlayerEngine::cycleRepeat()
{
    switch (m_repeatMode) {
    case RepeatMode::off: setRepeatMode(RepeatMode::all); break;
    case RepeatMode::all: setRepeatMode(RepeatMode::one); break;
    case RepeatMode::one: setRepeatMode(RepeatMode::off); break;
    }
}

void PlayerEngine::trackEnded(int item)
{
    if (item != m_item || !m_current)
        return;
    // Repeating one file comes before the auto-play setting. The file is rewound and played again
    // without a new load, so it keeps its item number.
    if (m_repeatMode == RepeatMode::one) {
        seek(0);
        m_backend->play();
        setPlaying(true);
        return;
    }
    // With auto-play off the engine rests after each file, even when the repeat mode is `all`.
    if (m_autoPlayNext())
        next();
    else
        comeToRest();
}

void PlayerEngine::failed(int item, const QString& why)
{
    // The first report of a failed start clears `current`; later ones find another item or none.
    if (item != m_item || !m_current)
        return;
    // Copied now, because stop() clears m_current and the notice still needs the name.
    const QString name = m_current->name;
    stop();
    std::optional<QString> details;
    if (!why.isEmpty())
        details = why;
    FileOperationQueue::shared().setNotice(OperationNotice::make(failureTitle(), {failureReason(name)}, details));
}

void PlayerEngine::publishNowPlaying()
{
    NowPlayingState state;
    if (m_current) {
        state.path = m_current->path;
        // An empty title tag counts as missing, and the file's name is shown instead.
        state.title = m_current->media && m_current->media->title && !m_current->media->title->isEmpty()
                          ? *m_current->media->title : m_current->name;
        state.position = m_clock.currentTime();
        state.duration = m_clock.duration();
        state.playing = m_isPlaying;
    }
    NowPlaying::shared().publish(state);
}

void PlayerEngine::stateChanged()
{
    // Published before the listeners run, so one that reads NowPlaying finds the new state there.
    publishNowPlaying();
    for (const auto& listener : m_stateListeners)
        listener();
}

} // namespace qm

#include "moc_PlayerEngine.cpp"
