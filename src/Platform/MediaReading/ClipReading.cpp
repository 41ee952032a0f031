#include "Platform/MediaReading/MediaReading.h"

#include "Platform/MediaReading/MediaInput.h"
#include "Platform/SparePictures.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace qm {

namespace {

constexpr double kClipBudgetSeconds = 5.0;   // for the opening, then for each frame
constexpr int kClipMaxPackets = 2000;        // packets read while looking for the next frame
constexpr int kClipMaxSide = 4096;
constexpr size_t kClipSpares = 4;            // pictures kept for reuse
constexpr qsizetype kClipKeptBytes = 24 << 20;   // the loop's frames kept, at most

class ClipReading final : public ClipSource {
public:
    ~ClipReading() override
    {
        sws_freeContext(m_sws);
        sws_freeContext(m_scale);
        avcodec_free_context(&m_codec);
        av_packet_free(&m_packet);
        av_frame_free(&m_frame);
    }

    bool open(const QByteArray& clip) override
    {
        if (!m_input.openBytes(clip, kClipBudgetSeconds) || avformat_find_stream_info(m_input.context(), nullptr) < 0)
            return false;
        AVFormatContext* ctx = m_input.context();
        for (unsigned i = 0; i < ctx->nb_streams; ++i) {
            const AVStream* s = ctx->streams[i];
            if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(s->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
                m_stream = int(i);
                break;
            }
        }
        if (m_stream < 0)
            return false;
        const AVStream* stream = ctx->streams[m_stream];
        const AVCodecParameters* par = stream->codecpar;
        if (par->width <= 0 || par->height <= 0 || par->width > kClipMaxSide || par->height > kClipMaxSide)
            return false;
        const AVCodec* decoder = avcodec_find_decoder(par->codec_id);
        m_codec = decoder ? avcodec_alloc_context3(decoder) : nullptr;
        m_frame = av_frame_alloc();
        m_packet = av_packet_alloc();
        if (!m_codec || !m_frame || !m_packet || avcodec_parameters_to_context(m_codec, par) < 0)
            return false;
        m_codec->thread_count = 1;
        if (avcodec_open2(m_codec, decoder, nullptr) < 0) {
            avcodec_free_context(&m_codec);
            return false;
        }
        const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
        if (rate.num > 0 && rate.den > 0)
            m_rate = std::clamp(av_q2d(rate), 1.0, 120.0);
        m_size = QSize(par->width, par->height);
        return true;
    }

    double frameRate() const override { return m_rate; }
    QSize size() const override { return m_size; }

    QImage next(QSize size) override
    {
        m_input.renew(kClipBudgetSeconds);
        if (!size.isEmpty())
            size = size.boundedTo(QSize(kClipMaxSide, kClipMaxSide));
        if (const QImage* kept = keptFrame()) {
            // Kept frames are never written again: one asked for at its own size is handed out as is.
            QImage grey = size.isEmpty() || size == kept->size() ? *kept : scaledFrom(*kept, size);
            m_wanted = (m_wanted + 1) % m_passLength;
            return grey;
        }
        if (!catchUp())
            return {};
        while (decode()) {
            QImage grey = greyOf(size, m_passFrames - 1);
            av_frame_unref(m_frame);
            m_wanted = m_passFrames;
            if (!grey.isNull())
                return grey;
        }
        return {};
    }

    bool skip() override
    {
        if (m_keeping && m_passLength > 0) {   // passed over without decoding; caught up when needed
            m_wanted = (m_wanted + 1) % m_passLength;
            return true;
        }
        m_input.renew(kClipBudgetSeconds);
        if (!catchUp() || !decode())
            return false;
        av_frame_unref(m_frame);
        m_wanted = m_passFrames;
        return true;
    }

private:
    // Decodes the next frame into m_frame (from the top again after the last); false when there is none.
    bool decode()
    {
        if (!m_codec)
            return false;
        for (int packets = 0; packets < kClipMaxPackets;) {
            const int got = avcodec_receive_frame(m_codec, m_frame);
            if (got == 0) {
                ++m_passFrames;
                return true;
            }
            if (got == AVERROR_EOF) {
                // The whole clip went by: from the top again (a clip with no frame at all gives none).
                if (m_passFrames == 0 || !rewind())
                    return false;
                continue;
            }
            if (got != AVERROR(EAGAIN))
                return false;
            const int read = av_read_frame(m_input.context(), m_packet);
            ++packets;
            if (read == AVERROR_EXIT)
                return false;
            if (read < 0) {
                avcodec_send_packet(m_codec, nullptr);   // the end: drain what the decoder holds
                continue;
            }
            if (m_packet->stream_index == m_stream)
                avcodec_send_packet(m_codec, m_packet);   // a packet the decoder refuses is skipped
            av_packet_unref(m_packet);
        }
        return false;
    }

    bool rewind()
    {
        if (m_passLength == 0)
            m_passLength = m_passFrames;   // the first pass ended: the clip's length
        m_passFrames = 0;
        avcodec_flush_buffers(m_codec);
        const AVStream* stream = m_input.context()->streams[m_stream];
        const int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
        return av_seek_frame(m_input.context(), m_stream, start, AVSEEK_FLAG_BACKWARD) >= 0;
    }

    // The decoded frame's grey levels at `size`: its luma taken by swscale at the frame's own size, to
    // full range when the frame is in video range, then scaled by swscale (bilinear) when `size`
    // differs: the range is mapped on the clip's few pixels, not on the many of a picture scaled up.
    QImage greyOf(QSize size, int index)
    {
        const int w = m_frame->width, h = m_frame->height;
        if (w <= 0 || h <= 0 || w > kClipMaxSide || h > kClipMaxSide || m_frame->format < 0)
            return {};
        if (size.isEmpty())
            size = QSize(w, h);
        size = size.boundedTo(QSize(kClipMaxSide, kClipMaxSide));
        const auto format = AVPixelFormat(m_frame->format);
        const bool scaled = size != QSize(w, h);
        if (!converter(m_sws, m_swsShape, {w, h, int(format), w, h}, format, AV_PIX_FMT_GRAY8))
            return {};
        if (scaled && m_plane.size() != QSize(w, h))
            m_plane = QImage(w, h, QImage::Format_Grayscale8);
        QImage* spare = scaled ? &m_plane : spareGrey(size);
        if (!spare || spare->isNull())
            return {};
        QImage& plane = *spare;   // written while the list's (or ours) is its only copy
        uint8_t* planes[4] = {plane.bits(), nullptr, nullptr, nullptr};
        int strides[4] = {int(plane.bytesPerLine()), 0, 0, 0};
        if (sws_scale(m_sws, m_frame->data, m_frame->linesize, 0, h, planes, strides) <= 0)
            return {};
        const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
        const bool videoRange = m_frame->color_range != AVCOL_RANGE_JPEG && desc && !(desc->flags & AV_PIX_FMT_FLAG_RGB)
                                && desc->nb_components >= 3;
        if (videoRange) {
            std::array<uchar, 256> level;
            for (int v = 0; v < 256; ++v)
                level[size_t(v)] = uchar(std::clamp(std::lround((v - 16) * 255 / 219.0), 0L, 255L));
            for (int y = 0; y < h; ++y) {
                uchar* row = plane.scanLine(y);
                for (int x = 0; x < w; ++x)
                    row[x] = level[row[x]];
            }
        }
        if (!scaled)
            return plane;
        keep(index, plane);
        return scaledFrom(plane, size);
    }

    // A grey plane at the clip's size scaled to `size` (swscale, bilinear) into a spare picture.
    QImage scaledFrom(const QImage& plane, QSize size)
    {
        if (!converter(m_scale, m_scaleShape, {plane.width(), plane.height(), int(AV_PIX_FMT_GRAY8), size.width(), size.height()},
                       AV_PIX_FMT_GRAY8, AV_PIX_FMT_GRAY8))
            return {};
        QImage* target = spareGrey(size);
        if (!target)
            return {};
        const uint8_t* from[4] = {plane.constBits(), nullptr, nullptr, nullptr};
        const int fromStrides[4] = {int(plane.bytesPerLine()), 0, 0, 0};
        uint8_t* to[4] = {target->bits(), nullptr, nullptr, nullptr};
        const int toStrides[4] = {int(target->bytesPerLine()), 0, 0, 0};
        if (sws_scale(m_scale, from, fromStrides, 0, plane.height(), to, toStrides) <= 0)
            return {};
        return *target;
    }

    // Frames handed out scaled (the processor's grade, at the pixels they fill) are kept at the clip's
    // own size, a few megabytes for a short loop, so that from its second pass on the clip is not
    // decoded again: only the frames handed out are kept, and the ones passed over are not decoded
    // either. A loop whose kept frames would pass kClipKeptBytes is decoded all along.
    void keep(int index, const QImage& plane)
    {
        if (!m_keeping || index < 0)
            return;
        if (size_t(index) >= m_kept.size())
            m_kept.resize(size_t(index) + 1);
        if (!m_kept[size_t(index)].isNull())
            return;
        m_keptBytes += plane.sizeInBytes();
        if (m_keptBytes > kClipKeptBytes) {
            m_keeping = false;
            m_kept.clear();
            return;
        }
        m_kept[size_t(index)] = plane.copy();
    }

    // The frame next() is at, when it was kept (and the clip's length is known).
    const QImage* keptFrame() const
    {
        if (!m_keeping || m_passLength <= 0)
            return nullptr;
        const size_t at = size_t(m_wanted % m_passLength);
        return at < m_kept.size() && !m_kept[at].isNull() ? &m_kept[at] : nullptr;
    }

    // Brings the decoder to the frame next() is at, when frames were passed over or handed out kept
    // without decoding: forward, or from the top when that is fewer frames to decode.
    bool catchUp()
    {
        if (m_passLength <= 0)
            return true;
        const int target = m_wanted % m_passLength;
        const int forward = (target - m_passFrames % m_passLength + m_passLength) % m_passLength;
        if (forward == 0)
            return true;
        int decodes = forward;
        if (target < forward) {
            if (!rewind())
                return false;
            decodes = target;
        }
        for (; decodes > 0; --decodes) {
            if (!decode())
                return false;
            av_frame_unref(m_frame);
        }
        return true;
    }

    // `sws` made (again) for `shape` (source width, height, format, picture width, height) unless it
    // is for that already; false when swscale cannot convert it.
    static bool converter(SwsContext*& sws, std::array<int, 5>& made, const std::array<int, 5>& shape,
                          AVPixelFormat from, AVPixelFormat to)
    {
        if (sws && made == shape)
            return true;
        sws_freeContext(sws);
        sws = sws_getContext(shape[0], shape[1], from, shape[3], shape[4], to, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!sws)
            return false;
        made = shape;
        // Levels copied as they are (grey counts as full range to swscale): the range is ours.
        int *inverse = nullptr, *table = nullptr;
        int srcRange = 0, dstRange = 0, brightness = 0, contrast = 0, saturation = 0;
        if (sws_getColorspaceDetails(sws, &inverse, &srcRange, &table, &dstRange, &brightness, &contrast, &saturation) >= 0)
            sws_setColorspaceDetails(sws, inverse, 1, table, 1, brightness, contrast, saturation);
        return true;
    }

    // A picture for the next frame: one handed out before and let go by everyone else since, else a
    // new one (kept for later, a few at most). A playing clip then takes no fresh memory per frame.
    QImage* spareGrey(QSize size)
    {
        if (QImage* spare = m_spares.free(size))
            return spare;
        QImage grey(size, QImage::Format_Grayscale8);
        return grey.isNull() ? nullptr : &m_spares.keep(std::move(grey));
    }

    MediaInput m_input;
    SparePictures m_spares{kClipSpares};   // the pictures handed out
    AVCodecContext* m_codec = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    SwsContext* m_sws = nullptr;
    std::array<int, 5> m_swsShape{};   // what m_sws converts: source size and format, picture size
    SwsContext* m_scale = nullptr;     // the grey plane scaled to the size asked for
    std::array<int, 5> m_scaleShape{};
    QImage m_plane;                    // the grey plane at the frame's own size, before scaling
    int m_stream = -1;
    int m_passFrames = 0;   // frames decoded since the clip last started over
    int m_passLength = 0;   // the clip's frames, once it went round once
    int m_wanted = 0;       // the frame the next call hands out or passes over
    bool m_keeping = true;  // the frames handed out are kept (see keep)
    std::vector<QImage> m_kept;   // by frame number; null where not kept
    qsizetype m_keptBytes = 0;
    double m_rate = 24;
    QSize m_size;
};

} // namespace

std::unique_ptr<ClipSource> MediaReading::clip()
{
    return std::make_unique<ClipReading>();
}

} // namespace qm
