#include "Platform/MediaReading/MediaInput.h"

#include "Platform/NativePath.h"
#include "Platform/QuietOpen.h"

#include <QLoggingCategory>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <mutex>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

namespace {
constexpr int mediaInputBufferSize = 64 * 1024;

Q_LOGGING_CATEGORY(lcMediaInput, "quillmoor.media", QtWarningMsg)

// FFmpeg's own diagnostics ("moov atom not found" for a file named like a video that is not one)
// become debug lines of quillmoor.media, off unless asked for, instead of lines on standard error,
// where the index printed one or two for each damaged media file it reached. Any thread.
void mediaInputLog(void* object, int level, const char* format, va_list arguments)
{
    if (level > AV_LOG_INFO || !lcMediaInput().isDebugEnabled())
        return;
    char line[1024];
    int printPrefix = 1;
    va_list copy;
    va_copy(copy, arguments);
    av_log_format_line2(object, level, format, copy, line, sizeof line, &printPrefix);
    va_end(copy);
    qCDebug(lcMediaInput).noquote() << QString::fromUtf8(line).trimmed();
}

// The containers of the files we read as media (FFmpeg's demuxer names; "mov" stands for MP4, M4A
// and 3GP, "matroska" for WebM, "asf" for WMA and WMV). Playlists and references (hls, dash,
// concat, image sequences, ...) are left out: each would open other files by their names.
constexpr const char* mediaInputFormats =
    "mp3,mov,matroska,avi,asf,flv,mpeg,mpegts,ogg,flac,wav,w64,aiff,aac,ac3,eac3,dts,truehd,mlp,ape,wv,"
    "tta,caf,amr,amrnb,amrwb,au,mpc,mpc8,dsf,iff,rm,dv,mxf,m4v";

// A container's request to open another file or address: refused, whatever the demuxer. Our
// descriptor is the only thing read, so a name inside a hostile file (a FIFO, a device, the
// network) is never opened, and nothing can block in open() out of reach of the time budget.
int refuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**)
{
    return AVERROR(EPERM);
}
} // namespace

MediaInput::~MediaInput() { close(); }

void MediaInput::close()
{
    avformat_close_input(&m_ctx);
    if (m_io) {
        av_freep(&m_io->buffer);
        avio_context_free(&m_io);
    }
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_bytes.clear();
    m_offset = 0;
}

void MediaInput::renew(double budgetSeconds)
{
    m_deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(qint64(budgetSeconds * 1000));
}

bool MediaInput::interrupted() const
{
    if (std::chrono::steady_clock::now() >= m_deadline)
        return true;
    return m_cancel && m_cancel();
}

int MediaInput::interruptCallback(void* self) { return static_cast<const MediaInput*>(self)->interrupted() ? 1 : 0; }

int MediaInput::readPacket(void* self, unsigned char* buffer, int size)
{
    auto* in = static_cast<MediaInput*>(self);
    if (in->interrupted())
        return AVERROR_EXIT;
    if (in->m_fd < 0) {
        const qint64 n = std::min<qint64>(size, in->m_bytes.size() - in->m_offset);
        if (n <= 0)
            return AVERROR_EOF;
        std::memcpy(buffer, in->m_bytes.constData() + in->m_offset, size_t(n));
        in->m_offset += n;
        return int(n);
    }
    ssize_t n;
    do {
        n = ::read(in->m_fd, buffer, size_t(size));
    } while (n < 0 && errno == EINTR);
    if (n == 0)
        return AVERROR_EOF;
    return n < 0 ? AVERROR(errno) : int(n);
}

int64_t MediaInput::seekTo(void* self, int64_t offset, int whence)
{
    auto* in = static_cast<MediaInput*>(self);
    if (in->m_fd < 0) {
        const qint64 size = in->m_bytes.size();
        if (whence & AVSEEK_SIZE)
            return size;
        const int from = whence & ~AVSEEK_FORCE;
        const qint64 base = from == SEEK_SET ? 0 : from == SEEK_CUR ? in->m_offset : from == SEEK_END ? size : -1;
        if (base < 0 || offset < -base || base + offset > size)
            return AVERROR(EINVAL);
        in->m_offset = base + offset;
        return in->m_offset;
    }
    if (whence & AVSEEK_SIZE) {
        struct stat st {};
        return ::fstat(in->m_fd, &st) == 0 ? int64_t(st.st_size) : int64_t(AVERROR(errno));
    }
    const off_t at = ::lseek(in->m_fd, off_t(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? int64_t(AVERROR(errno)) : int64_t(at);
}

bool MediaInput::open(const QString& path, double budgetSeconds, Cancel cancel)
{
    close();
    m_cancel = std::move(cancel);
    m_deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(qint64(budgetSeconds * 1000));
    const QByteArray native = NativePath::encode(path);
    m_fd = QuietOpen::open(native, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close();
        return false;
    }
    const int flags = ::fcntl(m_fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(m_fd, F_SETFL, flags & ~O_NONBLOCK);
    // The name only helps FFmpeg guess the format; the bytes come from our descriptor.
    return openContext(QByteArrayLiteral("file:") + native);
}

bool MediaInput::openBytes(const QByteArray& bytes, double budgetSeconds)
{
    close();
    m_cancel = {};
    renew(budgetSeconds);
    if (bytes.isEmpty())
        return false;
    m_bytes = bytes;
    return openContext(QByteArrayLiteral("clip"));
}

bool MediaInput::openContext(const QByteArray& url)
{
    static std::once_flag logRouted;
    std::call_once(logRouted, [] { av_log_set_callback(&mediaInputLog); });
    auto* buffer = static_cast<unsigned char*>(av_malloc(mediaInputBufferSize));
    m_io = buffer ? avio_alloc_context(buffer, mediaInputBufferSize, 0, this, &MediaInput::readPacket, nullptr,
                                       &MediaInput::seekTo)
                  : nullptr;
    m_ctx = m_io ? avformat_alloc_context() : nullptr;
    if (!m_ctx) {
        if (!m_io)
            av_free(buffer);
        close();
        return false;
    }
    m_ctx->pb = m_io;
    m_ctx->flags |= AVFMT_FLAG_CUSTOM_IO;
    m_ctx->interrupt_callback.callback = &MediaInput::interruptCallback;
    m_ctx->interrupt_callback.opaque = this;
    m_ctx->io_open = &refuseNestedOpen;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", mediaInputFormats, 0);
    const int opened = avformat_open_input(&m_ctx, url.constData(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) {
        m_ctx = nullptr; // freed by FFmpeg on failure
        close();
        return false;
    }
    return true;
}

} // namespace qm
