/*
 * Answers requests for the media facts of a file from a cache, or else reads them on a small
 * thread pool. info() builds a key from path, change time and size, answers from the cache when it
 * can, and otherwise joins or starts one reading per key. The worker calls the reader, and for
 * audio without a tempo tag also the analyzer, which it reaches only through the Gate. The result
 * returns through the Mailbox, where it is cached and handed to the callbacks waiting under that
 * key. The cache and the in-flight table are touched in info() and its posted answer, not in the
 * worker.
 */
#include "Core/Media/MediaProbe.h"

#include "Core/Settings/AppSettings.h"
#include "Platform/Mailbox.h"
#include "Platform/MediaTags.h"
#include "Platform/NativePath.h"

#include <cmath>

#include <sys/stat.h>

namespace qm {

namespace {

// Both ends are excluded: 0 and 1000 are refused, 999.9 passes.
bool mediaProbeValidTempo(double bpm) { return std::isfinite(bpm) && bpm > 0 && bpm < 1000; }

// The text form of a key, used to index the in-flight table. Present-day times in seconds, held as
// a double, lie about 0.0000002 apart, so nine decimals keep two different times different in the
// text.
QString mediaProbeKeyText(const MediaFactsCache::Key& key)
{
    return key.path + QLatin1Char('|') + QString::number(key.modified, 'f', 9) + QLatin1Char('|')
           + QString::number(key.size);
}

} // namespace

void MediaProbe::Gate::begin()
{
    std::unique_lock lock(m_lock);
    if (m_running < m_slots) {
        ++m_running;
        return;
    }
    // Each waiter has a flag of its own, shared with the queue. The wait checks that flag, so a
    // spurious wake-up or one meant for another waiter sends the thread back to sleep.
    auto granted = std::make_shared<bool>(false);
    m_waiters.push_back(granted);
    m_wake.wait(lock, [&] { return *granted; });
}

void MediaProbe::Gate::end()
{
    std::lock_guard lock(m_lock);
    if (!m_waiters.empty()) {
        // The slot passes straight to the longest waiting.
        *m_waiters.front() = true;
        m_waiters.pop_front();
        // All waiters share one condition variable. Waking just one could pick a thread whose flag
        // is still false and leave the granted one asleep.
        m_wake.notify_all();
        // m_running stays as it is, since the slot changed hands and was not freed. A newcomer in
        // begin() therefore still finds the slots full and cannot overtake the queue.
        return;
    }
    --m_running;
}

MediaProbe::MediaProbe(QObject* parent) : MediaProbe(Options{}, parent) {}

MediaProbe::MediaProbe(Options options, QObject* parent)
    : QObject(parent),
      m_options(std::move(options)),
      m_gate(std::make_shared<Gate>(std::max(1, m_options.estimationSlots))),
      m_mailbox(std::make_shared<Mailbox>(this))
{
    if (!m_options.reader)
        m_options.reader = &MediaProbe::read;
    if (!m_options.analyzer)
        m_options.analyzer = &BPMAnalyzer::analyze;
    if (!m_options.tempoAllowed)
        m_options.tempoAllowed = [] { return AppSettings::analyzesBPM(); };
    m_pool.setMaxThreadCount(std::max(1, m_options.probeThreads));
}

MediaProbe::~MediaProbe()
{
    // The mailbox is closed before the pool is emptied, because the posted answers use this
    // object. Queued reads are then dropped and running ones waited for.
    m_mailbox->close();
    m_pool.clear();
    m_pool.waitForDone();
}

MediaProbe& MediaProbe::shared()
{
    static MediaProbe* instance = new MediaProbe;
    return *instance;
}

MediaFactsCache::Key MediaProbe::keyOf(const QString& path)
{
    struct stat st {};
    // A file that cannot be examined still gets a key, with zero time and size, so the request
    // goes on and the reader decides the answer.
    if (::stat(NativePath::encode(path).constData(), &st) != 0)
        return {path, 0, 0};
    return {path, double(st.st_mtim.tv_sec) + double(st.st_mtim.tv_nsec) / 1e9, qint64(st.st_size)};
}

void MediaProbe::info(const QString& path, FileKind kind, bool detectBPM, std::function<void(std::optional<MediaInfo>)> done)
{
    const bool estimate = detectBPM && m_options.tempoAllowed();
    const MediaFactsCache::Key key = keyOf(path);
    if (const MediaInfo* cached = m_cache.find(key)) {
        // Facts read without an estimate do not answer a request that wants one.
        if (!(estimate && kind == FileKind::audio && !cached->bpm && !cached->bpmAnalysed)) {
            // Posted even though the facts are at hand, so that the callback never runs inside
            // info().
            m_mailbox->post([done, facts = *cached] { done(facts); });
            return;
        }
    }
    const QString keyText = mediaProbeKeyText(key);
    auto& waiting = m_inflight[keyText];
    waiting.append(std::move(done));
    // Only the first request for a version starts a reading; later ones just leave their callback
    // in the list.
    if (waiting.size() > 1)
        return;
    // The worker gets copies of what it needs, so it reads no member of this object from another
    // thread.
    const Reader reader = m_options.reader;
    const Analyzer analyzer = m_options.analyzer;
    const std::shared_ptr<Gate> gate = m_gate;
    const bool wantsTempo = estimate && kind == FileKind::audio;
    Mailbox::runThenPost<std::optional<MediaInfo>>(
        m_pool, m_mailbox,
        [reader, analyzer, gate, path, wantsTempo]() -> std::optional<MediaInfo> {
            std::optional<MediaInfo> facts = reader(path);
            // A tempo from the tags wins over an estimate and takes no slot at the gate.
            if (!facts || !wantsTempo || facts->bpm)
                return facts;
            gate->begin();
            const std::optional<BPMAnalyzer::Result> result = analyzer(path);
            gate->end();
            // Set even when no tempo was found. The cached facts then satisfy a later request that
            // wants an estimate, and the costly analysis is not repeated.
            facts->bpmAnalysed = true;
            if (result && result->confidence > 0.05) {
                facts->bpm = mediaProbeValidTempo(result->bpm) ? std::optional<double>(result->bpm) : std::nullopt;
                facts->bpmIsEstimated = true;
            }
            return facts;
        },
        [this, key, keyText](std::optional<MediaInfo> facts) {
            if (facts)
                m_cache.remember(key, *facts);
            // take() removes the list before the callbacks run, so a callback may call info() for
            // the same file again without changing the list being walked.
            for (const auto& callback : m_inflight.take(keyText))
                callback(facts);
        });
}

QString MediaProbe::codecText(const QString& name)
{
    QString out;
    for (QChar c : name)
        if (c.isLetterOrNumber())
            out.append(c.toUpper());
    return out;
}

void MediaProbe::applyTags(const QList<QPair<QString, QString>>& tags, MediaInfo& info)
{
    for (const auto& [rawKey, value] : tags) {
        const QString key = rawKey.toLower();
        const auto has = [&](const char* part) { return key.contains(QLatin1String(part)); };
        // Keys match by part, so the order of the branches matters. "album_artist" fills an empty
        // artist, and once there is one it falls through, since the album branch refuses keys
        // holding "artist".
        if (has("title") && !info.title) {
            info.title = value;
        } else if (has("artist") && !info.artist) {
            info.artist = value;
        } else if (has("albumname") || (has("album") && !has("artist"))) {
            if (!info.album)
                info.album = value;
        } else if (has("genre") && !info.genre) {
            info.genre = value;
        } else if (has("creationdate") || has("year") || has("recordingtime") || has("date")
                   || key == QLatin1String("creation_time")) {
            // FFmpeg names the year tag "date" (ID3's TDRC, RIFF's ICRD) and a film's "creation_time".
            if (!info.year)
                info.year = value.left(10);
        } else if (has("beatsperminute") || has("tbpm") || has("tmpo") || has("bpm")) {
            // Text that does not parse leaves an earlier tempo in place.
            if (const std::optional<double> bpm = MediaInfo::parseBPM(value))
                info.bpm = bpm;
        }
    }
}

std::optional<MediaInfo> MediaProbe::read(const QString& path)
{
    const std::optional<MediaTags::Facts> facts = MediaTags::read(path);
    if (!facts)
        return std::nullopt;
    MediaInfo info;
    info.duration = std::isfinite(facts->duration) && facts->duration > 0 ? facts->duration : 0;
    applyTags(facts->tags, info);
    info.sampleRate = facts->sampleRate;
    info.channels = facts->channels;
    if (facts->audio) {
        info.codec = codecText(facts->audio->codec);
        info.bitRate = facts->audio->bitRate;
        // A file of one stream states its rate on the container when the stream does not.
        if (!info.bitRate && !facts->video)
            info.bitRate = facts->containerBitRate;
    }
    if (facts->video) {
        info.pixelWidth = facts->width;
        info.pixelHeight = facts->height;
        if (facts->frameRate && *facts->frameRate > 0)
            info.frameRate = facts->frameRate;
        // For a film the picture's codec replaces the sound's, which was stored above.
        info.codec = codecText(facts->video->codec);
        if (facts->video->bitRate)
            info.bitRate = facts->video->bitRate;
    }
    if (info.duration == 0 && !info.sampleRate && !info.pixelWidth)
        return std::nullopt;
    return info;
}

} // namespace qm

#include "moc_MediaProbe.cpp"
