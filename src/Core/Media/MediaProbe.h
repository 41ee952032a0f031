#pragma once

#include "Core/Media/BPMAnalyzer.h"
#include "Core/Media/MediaFactsCache.h"
#include "Models/FileKind.h"
#include "Models/MediaInfo.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QThreadPool>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace qm {

class Mailbox;

// The media facts of audio and video files (duration, formats, tags, tempo) for the browser's rows,
// the details panel and the player. Facts are kept per file version (MediaFactsCache); requests for
// one version while it is being read share that one reading. Reads run on the probe's own threads
// (at most three files at once, so a folder of thousands of songs never opens thousands of
// decoders); an audio file without a tempo tag gets a tempo estimate when asked for and the
// setting allows it, with at most two estimations at once in the process (later ones wait their
// turn in arrival order). An audio file first read without an estimate is read again in full when
// one is asked for; once estimated it is not estimated again, found or not.
//
// Main thread: info() and its answers. A file that cannot be read as media answers none and is not
// remembered (the next request reads it again).
class MediaProbe : public QObject {
    Q_OBJECT
public:
    using Reader = std::function<std::optional<MediaInfo>(const QString& path)>;
    using Analyzer = std::function<std::optional<BPMAnalyzer::Result>(const QString& path)>;
    struct Options {
        Reader reader;                      // unset: FFmpeg (read())
        Analyzer analyzer;                  // unset: BPMAnalyzer::analyze
        std::function<bool()> tempoAllowed; // unset: the setting's process-wide mirror
        int probeThreads = 3;
        int estimationSlots = 2;
    };

    explicit MediaProbe(QObject* parent = nullptr);
    explicit MediaProbe(Options options, QObject* parent = nullptr);
    ~MediaProbe() override;
    static MediaProbe& shared();

    // `done` runs on the main thread, never before info() returns.
    void info(const QString& path, FileKind kind, bool detectBPM, std::function<void(std::optional<MediaInfo>)> done);

    // The facts FFmpeg gives of a file, without a tempo estimate; none when it holds no duration,
    // no audio format and no picture size.
    static std::optional<MediaInfo> read(const QString& path);
    // The tag rules: the first title, artist, album, genre and year win; the last valid tempo wins.
    static void applyTags(const QList<QPair<QString, QString>>& tags, MediaInfo& info);
    // A codec's name as shown: letters and digits upper-cased ("h264" -> "H264", "pcm_s16le" -> "PCMS16LE").
    static QString codecText(const QString& name);

    const MediaFactsCache& cache() const { return m_cache; }

private:
    // At most `slots` estimations at once; a caller beyond them waits, first come first served.
    class Gate {
    public:
        explicit Gate(int slots) : m_slots(slots) {}
        void begin();
        void end();

    private:
        std::mutex m_lock;
        std::condition_variable m_wake;
        int m_slots;
        int m_running = 0;
        std::deque<std::shared_ptr<bool>> m_waiters;
    };

    static MediaFactsCache::Key keyOf(const QString& path);

    Options m_options;
    QThreadPool m_pool;
    std::shared_ptr<Gate> m_gate;
    std::shared_ptr<Mailbox> m_mailbox;
    MediaFactsCache m_cache;
    QHash<QString, QList<std::function<void(std::optional<MediaInfo>)>>> m_inflight; // by key text
};

} // namespace qm
