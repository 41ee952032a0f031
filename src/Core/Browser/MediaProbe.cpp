/*
 * Answers requests for media facts from a cache keyed by the file's state and sends misses to a
 * worker pool. info() takes the key, looks in m_cache, then joins or opens a list in m_waiting.
 * The worker runs only the reader; its answer goes through the mailbox to the step that fills the
 * cache and calls everyone waiting.
 */
#include "Core/Browser/MediaProbe.h"

#include "Platform/Mailbox.h"
#include "Platform/MediaTags.h"
#include "Platform/NativePath.h"

#include <QPointer>

#include <sys/stat.h>

namespace qm {

namespace {
constexpr int probeThreads = 3;
constexpr qsizetype cacheLimit = 20000;
}

MediaProbe::MediaProbe(Reader reader, QObject* parent)
    : QObject(parent), m_reader(reader ? std::move(reader) : Reader(&MediaProbe::read)),
      m_mailbox(std::make_shared<Mailbox>(this))
{
    m_pool.setMaxThreadCount(probeThreads);
}

MediaProbe::~MediaProbe()
{
    // The posted answer uses `this`, so the mailbox closes first. Readings not yet started are
    // then dropped and running ones waited for, while the members still exist.
    m_mailbox->close();
    m_pool.clear();
    m_pool.waitForDone();
}

MediaProbe& MediaProbe::shared()
{
    static MediaProbe* instance = new MediaProbe;
    return *instance;
}

std::optional<MediaProbe::Key> MediaProbe::keyOf(const QString& path)
{
    struct stat st {};
    if (::stat(NativePath::encode(path).constData(), &st) != 0)
        return std::nullopt;
    // Seconds and nanoseconds become one number: 5 s and 20 ns give 5000000020. stat follows
    // links, so a link is keyed by its target's time and size.
    return Key{path, qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec, qint64(st.st_size)};
}

std::optional<MediaInfo> MediaProbe::read(const QString& path)
{
    const std::optional<MediaTags::Facts> facts = MediaTags::read(path);
    if (!facts)
        return std::nullopt;
    MediaInfo info;
    info.duration = facts->duration;
    // The first name with a non-empty value wins, so the order of the names is their priority.
    const auto tag = [&](std::initializer_list<const char*> names) -> std::optional<QString> {
        for (const char* name : names) {
            const QString value = facts->tags.value(QString::fromLatin1(name));
            if (!value.isEmpty())
                return value;
        }
        return std::nullopt;
    };
    info.title = tag({"title"});
    info.artist = tag({"artist", "album_artist"});
    info.album = tag({"album"});
    info.genre = tag({"genre"});
    if (const std::optional<QString> date = tag({"date", "year", "creation_time"}))
        info.year = date->left(4);
    if (const std::optional<QString> bpm = tag({"tbpm", "bpm", "tempo"}))
        info.bpm = MediaInfo::parseBPM(*bpm);
    info.sampleRate = facts->sampleRate;
    info.channels = facts->channels;
    info.bitRate = facts->bitRate;
    if (!facts->codec.isEmpty())
        info.codec = facts->codec;
    info.pixelWidth = facts->width;
    info.pixelHeight = facts->height;
    info.frameRate = facts->frameRate;
    return info;
}

void MediaProbe::info(const QString& path, FileKind /*kind*/, bool /*detectBPM*/,
                      std::function<void(std::optional<MediaInfo>)> done)
{
    // Tempo detection belongs to the player's analyser; without it an audio file's tempo comes
    // from its tags, so the cached answer stands.
    const std::optional<Key> key = keyOf(path);
    if (!key) {
        m_mailbox->post([done] { done(std::nullopt); });
        return;
    }
    if (const auto at = m_cache.constFind(*key); at != m_cache.constEnd()) {
        const std::optional<MediaInfo> answer = *at;
        m_mailbox->post([done, answer] { done(answer); });
        return;
    }
    auto& waiting = m_waiting[*key];
    waiting.append(std::move(done));
    // Only the request that opens the list starts a reading.
    if (waiting.size() > 1)
        return;
    const Reader reader = m_reader;
    const Key k = *key;
    Mailbox::runThenPost<std::optional<MediaInfo>>(
        m_pool, m_mailbox, [reader, k] { return reader(k.path); },
        [this, k](std::optional<MediaInfo> answer) {
            // A full cache is emptied whole rather than entry by entry. Failed readings are stored
            // too, so such a file is not read again while its key stays the same.
            if (m_cache.size() >= cacheLimit)
                m_cache.clear();
            m_cache.insert(k, answer);
            // take() removes the list before the callbacks run, so one that calls info() again
            // finds the cached answer and cannot alter the list being walked.
            for (const auto& callback : m_waiting.take(k))
                callback(answer);
        });
}

} // namespace qm
