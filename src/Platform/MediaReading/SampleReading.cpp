/*
 * Turns the best audio stream of a media file into mono float samples that a caller pulls in
 * blocks. open() sets up demuxer, decoder and converter in SampleReadingState and must succeed
 * first. read() then calls decodeMore() until enough samples lie in `pending`, and hands out the
 * front of it. seek() moves the demuxer near the wanted frame; the timestamp of the next decoded
 * frame tells how many samples mix() must drop.
 */
#include "Platform/MediaReading/MediaReading.h"

#include "Platform/MediaReading/MediaInput.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>

namespace qm {

namespace {

struct SampleReadingState {
    MediaInput input;
    AVCodecContext* codec = nullptr;
    SwrContext* swr = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
    int channels = 0;
    double rate = 0;
    qint64 length = 0;
    qint64 skip = 0;          // frames still to drop after a seek
    qint64 seekTarget = -1;   // the frame a seek asked for, until the first decoded frame places us
    std::vector<float> pending; // mono samples decoded but not handed out yet
    std::vector<std::vector<float>> planes;
    bool ended = false;
    bool flushed = false;

    // The body runs before `input` is destroyed, so the decoder goes before the container that
    // feeds it. The free functions accept pointers that are still null.
    ~SampleReadingState()
    {
        avcodec_free_context(&codec);
        swr_free(&swr);
        av_packet_free(&packet);
        av_frame_free(&frame);
    }

    // Mixes a converted frame into `pending`, dropping what a seek passed over.
    void mix(int count)
    {
        // A skip can span several frames: with 3000 to drop and frames of 1024, the first two are
        // dropped whole, and the third loses 952 and keeps 72.
        qint64 from = 0;
        if (skip > 0) {
            from = std::min<qint64>(skip, count);
            skip -= from;
        }
        const float scale = channels < 2 ? 1.0f : 1.0f / float(channels);
        for (qint64 i = from; i < count; ++i) {
            float sum = 0;
            for (int c = 0; c < channels; ++c)
                sum += planes[size_t(c)][size_t(i)];
            pending.push_back(sum * scale);
        }
    }

    // Adds one more decoded frame to `pending`; false means the stream ended or failed, and
    // `ended` holds that until a seek. True can still add nothing when the whole frame was
    // skipped, so read() checks the size again.
    bool decodeMore()
    {
        while (!ended) {
            int got = avcodec_receive_frame(codec, frame);
            if (got == 0) {
                if (seekTarget >= 0) {
                    // The first frame after a seek tells where we landed.
                    const AVStream* s = input.context()->streams[stream];
                    // With a time base of 1/1000 and a rate of 44100, a pts of 1500 is frame
                    // 66150; a target of 70000 then leaves 3850 to drop. A frame without a pts is
                    // taken to start at the target.
                    const qint64 at = frame->pts == AV_NOPTS_VALUE
                                          ? seekTarget
                                          : qint64(double(frame->pts) * av_q2d(s->time_base) * rate + 0.5);
                    skip = std::max<qint64>(0, seekTarget - at);
                    seekTarget = -1;
                }
                // An upper bound for the output; swr_convert returns the count it really filled,
                // and mix() reads no further.
                const int room = swr_get_out_samples(swr, frame->nb_samples);
                for (auto& plane : planes)
                    plane.resize(size_t(std::max(room, 1)));
                std::vector<uint8_t*> outs(planes.size());
                for (size_t c = 0; c < planes.size(); ++c)
                    outs[c] = reinterpret_cast<uint8_t*>(planes[c].data());
                const int converted = swr_convert(swr, outs.data(), room, const_cast<const uint8_t**>(frame->extended_data),
                                                  frame->nb_samples);
                av_frame_unref(frame);
                if (converted < 0) {
                    ended = true;
                    return false;
                }
                mix(converted);
                return true;
            }
            if (got == AVERROR_EOF) {
                ended = true;
                return false;
            }
            if (got != AVERROR(EAGAIN)) {
                ended = true;
                return false;
            }
            const int r = av_read_frame(input.context(), packet);
            // The end of the file and a read error are treated alike: the decoder is drained once,
            // then the stream counts as ended.
            if (r < 0) {
                if (flushed) {
                    ended = true;
                    return false;
                }
                flushed = true;
                avcodec_send_packet(codec, nullptr); // the frames the decoder still holds come next
                continue;
            }
            if (packet->stream_index == stream) {
                const int sent = avcodec_send_packet(codec, packet);
                av_packet_unref(packet);
                if (sent < 0 && sent != AVERROR(EAGAIN)) {
                    ended = true;
                    return false;
                }
            } else {
                av_packet_unref(packet);
            }
        }
        return false;
    }
};

// FFmpeg decodes, swresample converts to planar floats, the channels are mixed by their mean.
class FfmpegSamples final : public SampleSource {
public:
    bool open(const QString& path, double budgetSeconds) override;
    double sampleRate() const override { return d ? d->rate : 0; }
    qint64 lengthFrames() const override { return d ? d->length : 0; }
    bool seek(qint64 frame) override;
    qint64 read(std::vector<float>& out, qint64 maxFrames) override;

private:
    std::unique_ptr<SampleReadingState> d;
};

bool FfmpegSamples::open(const QString& path, double budgetSeconds)
{
    d = std::make_unique<SampleReadingState>();
    if (!d->input.open(path, budgetSeconds))
        return false;
    AVFormatContext* ctx = d->input.context();
    if (avformat_find_stream_info(ctx, nullptr) < 0)
        return false;
    const AVCodec* decoder = nullptr;
    d->stream = av_find_best_stream(ctx, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (d->stream < 0 || !decoder)
        return false;
    const AVStream* s = ctx->streams[d->stream];
    d->codec = avcodec_alloc_context3(decoder);
    if (!d->codec || avcodec_parameters_to_context(d->codec, s->codecpar) < 0)
        return false;
    d->codec->thread_count = 1;
    if (avcodec_open2(d->codec, decoder, nullptr) < 0)
        return false;
    d->rate = d->codec->sample_rate;
    d->channels = d->codec->ch_layout.nb_channels;
    if (d->rate <= 0 || d->channels <= 0)
        return false;
    // Layout and rate are the same on both sides, so only the sample format changes and frame
    // counts stay those of the stream.
    if (swr_alloc_set_opts2(&d->swr, &d->codec->ch_layout, AV_SAMPLE_FMT_FLTP, d->codec->sample_rate,
                            &d->codec->ch_layout, d->codec->sample_fmt, d->codec->sample_rate, 0, nullptr) < 0
        || swr_init(d->swr) < 0)
        return false;
    d->planes.resize(size_t(d->channels));
    d->packet = av_packet_alloc();
    d->frame = av_frame_alloc();
    if (!d->packet || !d->frame)
        return false;
    // The stream's own duration is preferred. The container's is in units of 1/AV_TIME_BASE
    // second: 2500000 at 48000 Hz gives 120000 frames. With neither known, the length stays 0.
    if (s->duration != AV_NOPTS_VALUE && s->duration > 0)
        d->length = qint64(double(s->duration) * av_q2d(s->time_base) * d->rate + 0.5);
    else if (ctx->duration != AV_NOPTS_VALUE && ctx->duration > 0)
        d->length = qint64(double(ctx->duration) / AV_TIME_BASE * d->rate + 0.5);
    return true;
}

bool FfmpegSamples::seek(qint64 frame)
{
    if (!d || !d->codec)
        return false;
    d->pending.clear();
    d->ended = false;
    d->flushed = false;
    if (frame <= 0) {
        d->skip = 0;
        d->seekTarget = -1;
        return true;
    }
    const AVStream* s = d->input.context()->streams[d->stream];
    // The reverse of the conversion in decodeMore(): frame 66150 at 44100 Hz is 1.5 seconds, or
    // 1500 in a time base of 1/1000. The backward flag asks for a point at or before it, so that
    // the rest can be decoded and dropped.
    const int64_t ts = int64_t(double(frame) / d->rate / av_q2d(s->time_base));
    if (av_seek_frame(d->input.context(), d->stream, ts, AVSEEK_FLAG_BACKWARD) < 0) {
        // A stream that cannot seek is read from its start and the samples before are dropped.
        d->skip = frame;
        d->seekTarget = -1;
        return true;
    }
    // Discards what the decoder held from before the jump and ends draining; a drained decoder
    // would accept no more packets.
    avcodec_flush_buffers(d->codec);
    swr_init(d->swr);
    d->seekTarget = frame;
    return true;
}

// Appends to `out` without clearing it and returns the count added; fewer than `maxFrames` means
// decoding ended. Asking for 1500 with frames of 1024 decodes two, hands out 1500 and keeps 548
// for the next call.
qint64 FfmpegSamples::read(std::vector<float>& out, qint64 maxFrames)
{
    if (!d || !d->codec || maxFrames <= 0)
        return 0;
    while (qint64(d->pending.size()) < maxFrames && d->decodeMore()) {
    }
    const qint64 n = std::min<qint64>(maxFrames, qint64(d->pending.size()));
    out.insert(out.end(), d->pending.begin(), d->pending.begin() + n);
    d->pending.erase(d->pending.begin(), d->pending.begin() + n);
    return n;
}

} // namespace

std::unique_ptr<SampleSource> MediaReading::samples()
{
    return std::make_unique<FfmpegSamples>();
}

} // namespace qm
