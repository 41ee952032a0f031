#include "MediaFixtures.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
}

#include <QFile>

#include <cmath>
#include <memory>

namespace mediatest {

namespace {

struct FixtureEncoder {
    AVStream* stream = nullptr;
    AVCodecContext* ctx = nullptr;
    ~FixtureEncoder() { avcodec_free_context(&ctx); }
};

bool fixtureDrain(AVFormatContext* oc, FixtureEncoder& e, AVFrame* frame)
{
    if (avcodec_send_frame(e.ctx, frame) < 0)
        return false;
    AVPacket* pkt = av_packet_alloc();
    bool ok = true;
    while (true) {
        const int r = avcodec_receive_packet(e.ctx, pkt);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            break;
        if (r < 0) {
            ok = false;
            break;
        }
        av_packet_rescale_ts(pkt, e.ctx->time_base, e.stream->time_base);
        pkt->stream_index = e.stream->index;
        if (av_interleaved_write_frame(oc, pkt) < 0) {
            ok = false;
            break;
        }
    }
    av_packet_free(&pkt);
    return ok;
}

bool fixtureEncodeAudio(AVFormatContext* oc, FixtureEncoder& e, const Audio& audio)
{
    const int frameSize = e.ctx->frame_size > 0 ? e.ctx->frame_size : 1024;
    const qsizetype total = qsizetype(audio.samples.size()) / audio.channels;
    AVFrame* frame = av_frame_alloc();
    bool ok = true;
    for (qsizetype at = 0; at < total && ok; at += frameSize) {
        const int n = int(std::min<qsizetype>(frameSize, total - at));
        frame->nb_samples = (e.ctx->frame_size > 0 && !(e.ctx->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE))
                                ? frameSize
                                : n;
        frame->format = e.ctx->sample_fmt;
        av_channel_layout_copy(&frame->ch_layout, &e.ctx->ch_layout);
        frame->sample_rate = e.ctx->sample_rate;
        if (av_frame_get_buffer(frame, 0) < 0)
            return false;
        const AVSampleFormat fmt = AVSampleFormat(frame->format);
        const bool planar = av_sample_fmt_is_planar(fmt);
        for (int i = 0; i < frame->nb_samples; ++i) {
            for (int c = 0; c < audio.channels; ++c) {
                const float v = i < n ? audio.samples[size_t((at + i) * audio.channels + c)] : 0.0f;
                const int plane = planar ? c : 0;
                const int index = planar ? i : i * audio.channels + c;
                switch (av_get_packed_sample_fmt(fmt)) {
                case AV_SAMPLE_FMT_S16:
                    reinterpret_cast<int16_t*>(frame->data[plane])[index] = int16_t(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767));
                    break;
                case AV_SAMPLE_FMT_S32:
                    reinterpret_cast<int32_t*>(frame->data[plane])[index] = int32_t(std::lround(double(std::clamp(v, -1.0f, 1.0f)) * 2147483520.0));
                    break;
                case AV_SAMPLE_FMT_FLT:
                    reinterpret_cast<float*>(frame->data[plane])[index] = v;
                    break;
                default:
                    ok = false;
                }
            }
        }
        frame->pts = at;
        ok = ok && fixtureDrain(oc, e, frame);
        av_frame_unref(frame);
    }
    av_frame_free(&frame);
    return ok && fixtureDrain(oc, e, nullptr);
}

bool fixtureEncodeVideo(AVFormatContext* oc, FixtureEncoder& e, const Video& video)
{
    AVFrame* frame = av_frame_alloc();
    frame->format = e.ctx->pix_fmt;
    frame->width = video.width;
    frame->height = video.height;
    if (av_frame_get_buffer(frame, 0) < 0)
        return false;
    bool ok = true;
    for (int i = 0; i < video.frames && ok; ++i) {
        av_frame_make_writable(frame);
        for (int p = 0; p < 3; ++p) {
            const int h = p ? video.height / 2 : video.height;
            for (int y = 0; y < h; ++y)
                memset(frame->data[p] + y * frame->linesize[p], p ? 128 : 60 + 10 * i, size_t(p ? video.width / 2 : video.width));
        }
        frame->pts = i;
        ok = fixtureDrain(oc, e, frame);
    }
    av_frame_free(&frame);
    return ok && fixtureDrain(oc, e, nullptr);
}

} // namespace

bool write(const QString& path, const std::optional<Audio>& audio, const std::optional<Video>& video,
           const QList<QPair<QString, QString>>& tags)
{
    const QByteArray name = QFile::encodeName(path);
    AVFormatContext* oc = nullptr;
    if (avformat_alloc_output_context2(&oc, nullptr, nullptr, name.constData()) < 0 || !oc)
        return false;
    std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> owner(oc, [](AVFormatContext* c) {
        if (c->pb)
            avio_closep(&c->pb);
        avformat_free_context(c);
    });
    for (const auto& [key, value] : tags)
        av_dict_set(&oc->metadata, key.toUtf8().constData(), value.toUtf8().constData(), 0);
    const bool mp4 = path.endsWith(QLatin1String(".mp4"));
    FixtureEncoder a, v;
    if (video) {
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
        if (!codec)
            return false;
        v.stream = avformat_new_stream(oc, nullptr);
        v.ctx = avcodec_alloc_context3(codec);
        v.ctx->width = video->width;
        v.ctx->height = video->height;
        v.ctx->pix_fmt = AV_PIX_FMT_YUV420P;
        v.ctx->time_base = AVRational{1, 25};
        v.ctx->framerate = AVRational{25, 1};
        v.ctx->bit_rate = 400'000;
        v.ctx->gop_size = 12;
        if (oc->oformat->flags & AVFMT_GLOBALHEADER)
            v.ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(v.ctx, codec, nullptr) < 0 || avcodec_parameters_from_context(v.stream->codecpar, v.ctx) < 0)
            return false;
        v.stream->time_base = v.ctx->time_base;
        v.stream->avg_frame_rate = AVRational{25, 1};
        if (video->rotation) {
            auto* matrix = reinterpret_cast<int32_t*>(av_stream_new_side_data(v.stream, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t)));
            if (!matrix)
                return false;
            av_display_rotation_set(matrix, video->rotation);
        }
    }
    if (audio) {
        const AVCodecID id = path.endsWith(QLatin1String(".wav")) ? AV_CODEC_ID_PCM_S16LE
                             : mp4                                 ? AV_CODEC_ID_AAC
                                                                   : AV_CODEC_ID_MP3;
        const AVCodec* codec = avcodec_find_encoder(id);
        if (!codec)
            return false;
        a.stream = avformat_new_stream(oc, nullptr);
        a.ctx = avcodec_alloc_context3(codec);
        a.ctx->sample_rate = audio->rate;
        av_channel_layout_default(&a.ctx->ch_layout, audio->channels);
        a.ctx->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
        a.ctx->bit_rate = id == AV_CODEC_ID_PCM_S16LE ? 0 : 128'000;
        a.ctx->time_base = AVRational{1, audio->rate};
        if (oc->oformat->flags & AVFMT_GLOBALHEADER)
            a.ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(a.ctx, codec, nullptr) < 0 || avcodec_parameters_from_context(a.stream->codecpar, a.ctx) < 0)
            return false;
        a.stream->time_base = a.ctx->time_base;
    }
    if (avio_open(&oc->pb, name.constData(), AVIO_FLAG_WRITE) < 0)
        return false;
    if (avformat_write_header(oc, nullptr) < 0)
        return false;
    if (video && !fixtureEncodeVideo(oc, v, *video))
        return false;
    if (audio && !fixtureEncodeAudio(oc, a, *audio))
        return false;
    return av_write_trailer(oc) == 0;
}

Audio clicks(double bpm, int rate, double seconds, int channels)
{
    Audio out{rate, channels, {}};
    const qsizetype frames = qsizetype(seconds * rate);
    out.samples.assign(size_t(frames * channels), 0.0f);
    const double period = 60.0 / bpm * rate;
    const int clickLength = rate / 50; // 20 ms
    for (double beat = 0; beat < double(frames); beat += period) {
        const qsizetype start = qsizetype(std::llround(beat));
        for (int i = 0; i < clickLength && start + i < frames; ++i) {
            const float v = float(0.8 * std::exp(-double(i) / (clickLength / 5.0)) * std::sin(2 * M_PI * 1000.0 * i / rate));
            for (int c = 0; c < channels; ++c)
                out.samples[size_t((start + i) * channels + c)] = v;
        }
    }
    return out;
}

Audio silence(int rate, double seconds)
{
    return Audio{rate, 1, std::vector<float>(size_t(seconds * rate), 0.0f)};
}

} // namespace mediatest
