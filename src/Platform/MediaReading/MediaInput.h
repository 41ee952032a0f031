#pragma once

// A media file opened as a container by FFmpeg's libraries, for MediaFrames, MediaTags and
// AudioSamples (or a clip in memory, for ClipFrames). Only the local file itself is read: we open it (a regular file only, so a FIFO
// never blocks; O_NOATIME, so our read does not mark the file as used) and hand FFmpeg its bytes
// through our own I/O. Only the containers of media files are read (a playlist or a reference
// list named like a song is not), and a container's request to open any other file or address is
// refused, so nothing inside a hostile file reaches other files, a FIFO or the network. Every read is interrupted once the time budget is
// spent or `cancel` answers true. Closed on destruction; used by the thread that opened it. A name
// that is not UTF-8 is opened by its own bytes.

#include <QByteArray>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>

struct AVFormatContext;
struct AVIOContext;

namespace qm {

class MediaInput {
public:
    using Cancel = std::function<bool()>;

    MediaInput() = default;
    ~MediaInput();
    MediaInput(const MediaInput&) = delete;
    MediaInput& operator=(const MediaInput&) = delete;

    // False when the file cannot be opened as media (missing, not media, too slow, cancelled).
    bool open(const QString& path, double budgetSeconds, Cancel cancel = {});
    // The same over bytes in memory (a resource), which are all that is read.
    bool openBytes(const QByteArray& bytes, double budgetSeconds);
    // A fresh time budget from now, for a reading that goes on (a clip played frame after frame).
    void renew(double budgetSeconds);
    AVFormatContext* context() const { return m_ctx; }
    // Whether the budget is spent or the caller cancelled.
    bool interrupted() const;

private:
    static int interruptCallback(void* self);
    static int readPacket(void* self, unsigned char* buffer, int size);
    static int64_t seekTo(void* self, int64_t offset, int whence);
    bool openContext(const QByteArray& url);
    void close();

    AVFormatContext* m_ctx = nullptr;
    AVIOContext* m_io = nullptr;
    int m_fd = -1;
    QByteArray m_bytes;      // read instead of a file when open over bytes
    qint64 m_offset = 0;
    Cancel m_cancel;
    std::chrono::steady_clock::time_point m_deadline;
};

} // namespace qm
