// The tests' media encoders, built into the tests' media module with the media readers (see
// MediaWriting.h): files written with FFmpeg's own muxers and encoders, so that what the readers are
// given is what FFmpeg itself makes. Only the entry is seen from outside the module.

#include "support/MediaWriting.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
}

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

using mediatest::Audio;
using mediatest::Video;

// Pairs an encoder with the stream it feeds. The stream belongs to the AVFormatContext and goes
// with it; the codec context is owned here, and freeing it is harmless when it was never
// allocated.
struct FixtureEncoder {
    AVStream* stream = nullptr;
    AVCodecContext* ctx = nullptr;
    ~FixtureEncoder() { avcodec_free_context(&ctx); }
};

// Sends one frame and writes out whatever packets the encoder has ready, which may be none while
// it is still buffering. A null frame starts the flush: the encoder then gives up what it held
// back and takes no more frames.
bool fixtureDrain(AVFormatContext* oc, FixtureEncoder& e, AVFrame* frame)
{
    if (avcodec_send_frame(e.ctx, frame) < 0)
        return false;
    AVPacket* pkt = av_packet_alloc();
    bool ok = true;
    while (true) {
        const int r = avcodec_receive_packet(e.ctx, pkt);
        // Neither of these is a failure: EAGAIN means the encoder wants another frame first, EOF
        // that the flush is complete.
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            break;
        if (r < 0) {
            ok = false;
            break;
        }
        // Packets carry the encoder's ticks, but avformat_write_header may have given the stream
        // another time base, so the stream's value is read here, after the header.
        av_packet_rescale_ts(pkt, e.ctx->time_base, e.stream->time_base);
        pkt->stream_index = e.stream->index;
        // The call takes over the packet's data and leaves the packet blank, which is why one
        // packet serves the whole loop.
        if (av_interleaved_write_frame(oc, pkt) < 0) {
            ok = false;
            break;
        }
    }
    av_packet_free(&pkt);
    return ok;
}

// Cuts the interleaved samples into frames of the encoder's size, converts them to its sample
// format and flushes it at the end. The header must already be written, since packets go straight
// to the muxer.
bool fixtureEncodeAudio(AVFormatContext* oc, FixtureEncoder& e, const Audio& audio)
{
    // PCM encoders report a frame size of 0, meaning that they take frames of whatever length;
    // 1024 is then the chunk used.
    const int frameSize = e.ctx->frame_size > 0 ? e.ctx->frame_size : 1024;
    // Counts samples per channel, not floats: 88200 floats in stereo are 44100 here.
    const qsizetype total = qsizetype(audio.samples.size()) / audio.channels;
    AVFrame* frame = av_frame_alloc();
    bool ok = true;
    for (qsizetype at = 0; at < total && ok; at += frameSize) {
        const int n = int(std::min<qsizetype>(frameSize, total - at));
        // An encoder with a fixed frame size gets a full last frame, its end filled with silence.
        // With 44100 samples and frames of 1024, 43 frames take 44032; the 44th has n = 68 real
        // samples and 956 zeros. Other encoders get a short last frame of n.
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
                // Planar formats keep one plane for each channel, packed ones interleave them all
                // in plane 0. In stereo, sample 5 of channel 1 goes to plane 1, index 5, or to
                // plane 0, index 11.
                const int index = planar ? i : i * audio.channels + c;
                switch (av_get_packed_sample_fmt(fmt)) {
                case AV_SAMPLE_FMT_S16:
                    // Clamping comes first so that samples beyond full scale do not wrap round.
                    // 0.5 becomes 16384 and -1 becomes -32767.
                    reinterpret_cast<int16_t*>(frame->data[plane])[index] = int16_t(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767));
                    break;
                case AV_SAMPLE_FMT_S32:
                    // The factor is 2^31 - 128, the largest float below 2^31, so that +1.0 still
                    // fits in an int32_t. The product is taken in double to keep it exact.
                    reinterpret_cast<int32_t*>(frame->data[plane])[index] = int32_t(std::lround(double(std::clamp(v, -1.0f, 1.0f)) * 2147483520.0));
                    break;
                case AV_SAMPLE_FMT_FLT:
                    reinterpret_cast<float*>(frame->data[plane])[index] = v;
                    break;
                default:
                    // A sample format not handled above fails the write; the frame is then not
                    // sent.
                    ok = false;
                }
            }
        }
        // The encoder's time base is 1/rate, so the timestamp is simply the index of the frame's
        // first sample.
        frame->pts = at;
        ok = ok && fixtureDrain(oc, e, frame);
        // The encoder may still hold a reference to the buffer, so each round lets go of it and
        // allocates a new one. This also resets the frame's fields, hence their being set inside
        // the loop.
        av_frame_unref(frame);
    }
    av_frame_free(&frame);
    return ok && fixtureDrain(oc, e, nullptr);
}

// Encodes flat grey pictures, each a little brighter than the one before, so that frames can be
// told apart.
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
        // The encoder may still refer to the buffer of the previous frame; this gives the frame a
        // copy of its own before the planes are overwritten.
        av_frame_make_writable(frame);
        for (int p = 0; p < 3; ++p) {
            const int h = p ? video.height / 2 : video.height;
            // Rows are filled one at a time because linesize may be larger than the width. Chroma
            // stays at the neutral 128 and has half the size both ways; luma is 60 for frame 0, 70
            // for frame 1 and 250 for frame 19.
            for (int y = 0; y < h; ++y)
                memset(frame->data[p] + y * frame->linesize[p], p ? 128 : 60 + 10 * i, size_t(p ? video.width / 2 : video.width));
        }
        frame->pts = i;
        ok = fixtureDrain(oc, e, frame);
    }
    av_frame_free(&frame);
    return ok && fixtureDrain(oc, e, nullptr);
}

// The container follows from the path's suffix. Tags, streams and rotation must all be in place
// before the header is written; then come the packets and last the trailer. A step that fails
// returns false and may leave a partial file behind.
bool writeMedia(const QString& path, const std::optional<Audio>& audio, const std::optional<Video>& video,
           const QList<QPair<QString, QString>>& tags)
{
    const QByteArray name = QFile::encodeName(path);
    AVFormatContext* oc = nullptr;
    if (avformat_alloc_output_context2(&oc, nullptr, nullptr, name.constData()) < 0 || !oc)
        return false;
    // Closes the output and frees the context on each way out from here. It is declared before the
    // two encoders, so they are destroyed first.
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
        // Containers such as MP4 keep the codec's setup data in their own header and not in the
        // packets. The flag has to be set before avcodec_open2, which produces that data; the
        // parameters are copied to the stream after it for the same reason.
        if (oc->oformat->flags & AVFMT_GLOBALHEADER)
            v.ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(v.ctx, codec, nullptr) < 0 || avcodec_parameters_from_context(v.stream->codecpar, v.ctx) < 0)
            return false;
        v.stream->time_base = v.ctx->time_base;
        v.stream->avg_frame_rate = AVRational{25, 1};
        // Without a rotation no matrix is stored at all, as opposed to one that turns by 0
        // degrees.
        if (video->rotation) {
            auto* matrix = reinterpret_cast<int32_t*>(av_stream_new_side_data(v.stream, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t)));
            if (!matrix)
                return false;
            av_display_rotation_set(matrix, video->rotation);
        }
    }
    if (audio) {
        // The suffix is compared with its case: .wav gets 16-bit PCM, .mp4 gets AAC, and other
        // names get MP3.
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
        // Takes the first format the encoder lists; fixtureEncodeAudio converts the float samples
        // to it.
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
    // The whole video is encoded before the audio; av_interleaved_write_frame buffers packets to
    // order the two streams by time.
    if (video && !fixtureEncodeVideo(oc, v, *video))
        return false;
    if (audio && !fixtureEncodeAudio(oc, a, *audio))
        return false;
    // The trailer sends out the packets still queued and, for MP4, writes the index a reader
    // needs.
    return av_write_trailer(oc) == 0;
}


// Y, Cb, Cr of an sRGB colour (BT.601, studio range).
void yuv(QColor c, uint8_t& y, uint8_t& u, uint8_t& v)
{
    const double r = c.red(), g = c.green(), b = c.blue();
    // The results are cut off, not rounded: pure red (255, 0, 0) gives 81, 90, 239. Luma runs from
    // 16 for black to 235 for white.
    y = uint8_t(16 + 0.257 * r + 0.504 * g + 0.098 * b);
    u = uint8_t(128 - 0.148 * r - 0.291 * g + 0.439 * b);
    v = uint8_t(128 + 0.439 * r - 0.368 * g - 0.071 * b);
}


// Writes an MP4 at five frames a second that shows one flat colour first and then another.
// Failures do not return early: `ok` turns false, the later stages are skipped and the cleanup at
// the end runs in each case.
bool writeColourVideo(const QString& path, int w, int h, int seconds, QColor early, QColor later)
{
    AVFormatContext* oc = nullptr;
    const QByteArray file = QFile::encodeName(path);
    if (avformat_alloc_output_context2(&oc, nullptr, "mp4", file.constData()) < 0 || !oc)
        return false;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    AVStream* stream = codec ? avformat_new_stream(oc, nullptr) : nullptr;
    AVCodecContext* enc = codec ? avcodec_alloc_context3(codec) : nullptr;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    bool ok = stream && enc && frame && packet;
    if (ok) {
        enc->width = w;
        enc->height = h;
        enc->time_base = {1, 5};
        enc->framerate = {5, 1};
        enc->pix_fmt = AV_PIX_FMT_YUV420P;
        // Each frame is a key frame, so a reader can seek to it without decoding others.
        enc->gop_size = 1;
        enc->max_b_frames = 0;
        if (oc->oformat->flags & AVFMT_GLOBALHEADER)
            enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        ok = avcodec_open2(enc, codec, nullptr) >= 0 && avcodec_parameters_from_context(stream->codecpar, enc) >= 0;
    }
    if (ok) {
        stream->time_base = enc->time_base;
        ok = avio_open(&oc->pb, file.constData(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(oc, nullptr) >= 0;
    }
    if (ok) {
        frame->format = enc->pix_fmt;
        frame->width = w;
        frame->height = h;
        ok = av_frame_get_buffer(frame, 0) >= 0;
    }
    const auto drain = [&] {
        while (avcodec_receive_packet(enc, packet) == 0) {
            av_packet_rescale_ts(packet, enc->time_base, stream->time_base);
            packet->stream_index = stream->index;
            av_interleaved_write_frame(oc, packet);
        }
    };
    for (int i = 0; ok && i < seconds * 5; ++i) {
        ok = av_frame_make_writable(frame) >= 0;
        uint8_t y, u, v;
        // The first three frames, 0.6 seconds, have the early colour. With seconds = 2 there are
        // ten frames: 0 to 2 early, 3 to 9 later.
        yuv(i < 3 ? early : later, y, u, v);
        for (int row = 0; row < h; ++row)
            memset(frame->data[0] + row * frame->linesize[0], y, size_t(w));
        for (int row = 0; row < h / 2; ++row) {
            memset(frame->data[1] + row * frame->linesize[1], u, size_t(w / 2));
            memset(frame->data[2] + row * frame->linesize[2], v, size_t(w / 2));
        }
        frame->pts = i;
        ok = ok && avcodec_send_frame(enc, frame) >= 0;
        drain();
    }
    if (ok) {
        // The null frame makes the encoder release what it still holds, which must be written
        // before the trailer.
        avcodec_send_frame(enc, nullptr);
        drain();
        ok = av_write_trailer(oc) >= 0;
    }
    // avformat_free_context does not close the output, so that comes first; pb is still null if
    // the file was never opened.
    if (oc && oc->pb)
        avio_closep(&oc->pb);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&enc);
    avformat_free_context(oc);
    return ok;
}

} // namespace

extern "C" __attribute__((visibility("default"))) const qmtest::MediaWriters* qmtest_media_writers()
{
    // Static, so the pointer handed out stays valid as long as the module is loaded. The order of
    // the two functions must match the fields of MediaWriters.
    static const qmtest::MediaWriters writers{&writeMedia, &writeColourVideo};
    return &writers;
}
