/*
 * Opens a local media file as an FFmpeg format context that gives up at a deadline or when the
 * caller cancels. open() stores both limits, FFmpeg polls them through the callback, and the
 * destructor closes the context.
 */
#include "Platform/MediaInput.h"

#include "Platform/NativePath.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

namespace qm {

MediaInput::~MediaInput() { avformat_close_input(&m_ctx); }

bool MediaInput::interrupted() const
{
    if (std::chrono::steady_clock::now() >= m_deadline)
        return true;
    return m_cancel && m_cancel();
}

int MediaInput::interruptCallback(void* self) { return static_cast<const MediaInput*>(self)->interrupted() ? 1 : 0; }

bool MediaInput::open(const QString& path, double budgetSeconds, Cancel cancel)
{
    avformat_close_input(&m_ctx);
    m_cancel = std::move(cancel);
    m_deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(qint64(budgetSeconds * 1000));
    m_ctx = avformat_alloc_context();
    if (!m_ctx)
        return false;
    m_ctx->interrupt_callback.callback = &MediaInput::interruptCallback;
    // FFmpeg keeps this raw pointer, so the object must stay at its address while the context is
    // open.
    m_ctx->interrupt_callback.opaque = this;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    // The prefix keeps a name such as a:b.mp3 from being read as protocol a.
    const QByteArray url = QByteArrayLiteral("file:") + NativePath::encode(path);
    const int opened = avformat_open_input(&m_ctx, url.constData(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) {
        m_ctx = nullptr;   // freed by FFmpeg on failure
        return false;
    }
    return true;
}

} // namespace qm
