#pragma once

#include "Models/FileKind.h"
#include "Models/MediaInfo.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <optional>

namespace qm {

class Mailbox;

// The media facts of audio and video files for the browser's rows, the details panel and the
// player. Answers are kept per file (path, modification time and size), so an unchanged file is
// answered at once; requests for one file while it is being read share that one reading. Reads
// run on the prober's own threads (at most three), through FFmpeg with a time budget. A file that
// cannot be read as media answers none. Main thread.
class MediaProbe : public QObject {
    Q_OBJECT
public:
    using Reader = std::function<std::optional<MediaInfo>(const QString& path)>;

    // `reader` none: FFmpeg.
    explicit MediaProbe(Reader reader = {}, QObject* parent = nullptr);
    ~MediaProbe() override;
    static MediaProbe& shared();

    // `done` runs on the main thread, never before info() returns.
    void info(const QString& path, FileKind kind, bool detectBPM, std::function<void(std::optional<MediaInfo>)> done);

    // FFmpeg's reading turned into a record's facts.
    static std::optional<MediaInfo> read(const QString& path);

private:
    struct Key {
        QString path;
        qint64 modified = 0;
        qint64 size = 0;
        bool operator==(const Key&) const = default;
    };
    friend size_t qHash(const Key& key, size_t seed) { return qHashMulti(seed, key.path, key.modified, key.size); }
    static std::optional<Key> keyOf(const QString& path);

    Reader m_reader;
    QThreadPool m_pool;
    std::shared_ptr<Mailbox> m_mailbox;
    QHash<Key, std::optional<MediaInfo>> m_cache;
    QHash<Key, QList<std::function<void(std::optional<MediaInfo>)>>> m_waiting;
};

} // namespace qm
