// Renders the first run's silk video: a short loop of flowing folds of a brightness pattern (the
// program colours it with the accent at play time), encoded as H.264 in MP4 with FFmpeg's libraries.
// Every motion in the picture runs on whole turns of the loop's length, so the last frame leads into
// the first without a seam. A developer program, not installed; its output ships in the resources:
//
//     build/tools/silkclip/silkclip src/Views/OnboardingStage/welcome-silk.mp4
//
// Options: --size WxH (640x360), --seconds (8), --fps (24), --crf (30).
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>

namespace {

constexpr double kTau = 2 * std::numbers::pi;

// Brightness (0...1) of the silk at (u, v) in 0...1 at loop phase `phase` (radians, one turn per
// loop). A warped field of long diagonal folds; a sheen rides over them.
double silk(double u, double v, double phase)
{
    const double warp = 1.1 * std::sin(3.6 * v + 2.1 * u + phase) + 0.7 * std::sin(4.3 * u - 2.2 * v - 2 * phase + 1.1);
    const double fold = std::sin(11.0 * u + 6.5 * v + 2.4 * warp + phase);
    const double crease = std::sin(23.0 * u - 5.0 * v + 1.5 * warp - phase + 0.4);
    const double lit = std::pow(0.5 + 0.5 * fold, 1.8) * (0.8 + 0.2 * crease);
    const double sheen = 0.5 + 0.5 * std::sin(3.0 * u + 5.0 * v + 2.8 * warp - phase);
    const double value = 0.05 + 0.78 * lit + 0.35 * std::pow(sheen, 5) * lit;
    // Darker toward the lower left, so the folds fall out of a light.
    const double falloff = 0.5 + 0.5 * std::clamp(1.2 - 0.8 * v + 0.3 * u, 0.0, 1.0);
    return std::clamp(value * falloff, 0.0, 1.0);
}

bool check(int status, const char* what)
{
    if (status >= 0)
        return true;
    char text[256];
    av_strerror(status, text, sizeof text);
    std::fprintf(stderr, "silkclip: %s: %s\n", what, text);
    return false;
}

bool drain(AVCodecContext* codec, AVFormatContext* format, AVStream* stream, AVFrame* frame)
{
    if (!check(avcodec_send_frame(codec, frame), "encode"))
        return false;
    AVPacket* packet = av_packet_alloc();
    for (;;) {
        const int got = avcodec_receive_packet(codec, packet);
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
            break;
        if (!check(got, "encode"))
            return false;
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        if (!check(av_interleaved_write_frame(format, packet), "write"))
            return false;
    }
    av_packet_free(&packet);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    int width = 640, height = 360, seconds = 8, fps = 24, crf = 30;
    const char* out = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--size" && more)
            std::sscanf(argv[++i], "%dx%d", &width, &height);
        else if (a == "--seconds" && more)
            seconds = std::atoi(argv[++i]);
        else if (a == "--fps" && more)
            fps = std::atoi(argv[++i]);
        else if (a == "--crf" && more)
            crf = std::atoi(argv[++i]);
        else
            out = argv[i];
    }
    if (!out || width < 16 || height < 16 || (width | height) & 1 || seconds < 1 || fps < 1) {
        std::fprintf(stderr, "usage: silkclip [--size WxH] [--seconds n] [--fps n] [--crf n] out.mp4\n");
        return 2;
    }

    AVFormatContext* format = nullptr;
    if (!check(avformat_alloc_output_context2(&format, nullptr, "mp4", out), "container"))
        return 1;
    const AVCodec* encoder = avcodec_find_encoder_by_name("libx264");
    if (!encoder) {
        std::fprintf(stderr, "silkclip: FFmpeg has no H.264 encoder here\n");
        return 1;
    }
    AVStream* stream = avformat_new_stream(format, nullptr);
    AVCodecContext* codec = avcodec_alloc_context3(encoder);
    codec->width = width;
    codec->height = height;
    codec->time_base = AVRational{1, fps};
    codec->framerate = AVRational{fps, 1};
    codec->pix_fmt = AV_PIX_FMT_YUV420P;
    codec->gop_size = fps * 2;
    codec->color_range = AVCOL_RANGE_MPEG;
    codec->colorspace = AVCOL_SPC_BT709;
    codec->color_primaries = AVCOL_PRI_BT709;
    codec->color_trc = AVCOL_TRC_BT709;
    if (format->oformat->flags & AVFMT_GLOBALHEADER)
        codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(codec->priv_data, "preset", "slow", 0);
    av_opt_set(codec->priv_data, "crf", std::to_string(crf).c_str(), 0);
    av_opt_set(codec->priv_data, "tune", "grain", 0);
    if (!check(avcodec_open2(codec, encoder, nullptr), "encoder")
        || !check(avcodec_parameters_from_context(stream->codecpar, codec), "stream"))
        return 1;
    stream->time_base = codec->time_base;
    av_dict_set(&format->metadata, "comment", "Quillmoor silk loop (tools/silkclip)", 0);
    if (!check(avio_open(&format->pb, out, AVIO_FLAG_WRITE), "open") || !check(avformat_write_header(format, nullptr), "header"))
        return 1;

    AVFrame* frame = av_frame_alloc();
    frame->format = codec->pix_fmt;
    frame->width = width;
    frame->height = height;
    if (!check(av_frame_get_buffer(frame, 0), "frame"))
        return 1;
    const int frames = seconds * fps;
    for (int n = 0; n < frames; ++n) {
        if (!check(av_frame_make_writable(frame), "frame"))
            return 1;
        const double phase = kTau * n / frames;
        const double aspect = double(width) / height;
        for (int y = 0; y < height; ++y) {
            uint8_t* row = frame->data[0] + y * frame->linesize[0];
            for (int x = 0; x < width; ++x) {
                const double value = silk(aspect * (x + 0.5) / width, (y + 0.5) / height, phase);
                row[x] = uint8_t(16 + std::lround(219 * value));   // limited range luma
            }
        }
        for (int plane = 1; plane < 3; ++plane)
            for (int y = 0; y < height / 2; ++y)
                std::memset(frame->data[plane] + y * frame->linesize[plane], 128, width / 2);
        frame->pts = n;
        if (!drain(codec, format, stream, frame))
            return 1;
    }
    if (!drain(codec, format, stream, nullptr) || !check(av_write_trailer(format), "trailer"))
        return 1;
    avcodec_free_context(&codec);
    av_frame_free(&frame);
    avio_closep(&format->pb);
    avformat_free_context(format);
    return 0;
}
