/*
 * Makes one still picture from a media file, either a cover stored in it or a decoded video frame,
 * no larger than the side asked for. Covers go from the container's packet through Qt's image
 * readers, while video goes through an FFmpeg decoder and then swscale. The thumbnail path tries
 * video first and spends the time left on the cover. Nothing is kept between calls, and failure
 * comes back as a null image.
 */
#include "Platform/MediaReading/MediaReading.h"

#include "Platform/MediaReading/MediaInput.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QTransform>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <chrono>
#include <cmath>

namespace qm {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kMaxPackets = 4000;         // packets read while looking for one decodable frame
constexpr int kMaxPictureBytes = 32 << 20;

// Only shrinks, and a maxSide of 0 or less means no limit. With 256, a 4000 x 3000 image becomes
// 256 x 192, and a 200 x 100 one is returned as it is.
QImage fitInto(const QImage& image, int maxSide)
{
    if (image.isNull() || maxSide <= 0 || (image.width() <= maxSide && image.height() <= maxSide))
        return image;
    return image.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QImage pictureOf(const AVPacket& packet, int maxSide)
{
    if (packet.size <= 0 || packet.size > kMaxPictureBytes || !packet.data)
        return {};
    // The bytes are borrowed, not copied, so the packet must stay alive until the reader has
    // finished.
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(packet.data), packet.size);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // A cover scanned large (36 megapixels and up) is beyond what Qt's readers allocate whole, and
    // it came out as no picture: it is scaled while decoding, as the readers of JPEG and the like
    // can. A 1-bit or palette picture would be scaled by picking single pixels, so it is decoded
    // whole (under the reader's allocation limit) and averaged down.
    const QSize size = reader.size();
    const QImage::Format format = reader.imageFormat();
    const bool pickedPixels = format == QImage::Format_Mono || format == QImage::Format_MonoLSB
                              || format == QImage::Format_Indexed8;
    // Integer scaling can round a side down to 0: 10000 x 10 fitted into 256 gives 256 x 0, hence
    // the minimum of 1.
    if (maxSide > 0 && !pickedPixels && size.isValid() && (size.width() > maxSide || size.height() > maxSide))
        reader.setScaledSize(size.scaled(maxSide, maxSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage image = reader.read();
    // Palette pixels cannot hold blended colours, so they are widened to 32 bits before fitInto
    // averages them.
    if (!image.isNull() && image.depth() < 32 && (image.width() > maxSide || image.height() > maxSide))
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    return fitInto(image, maxSide);
}

QImage convertFrame(const AVFrame* frame, AVRational sampleAspect, double rotation, int maxSide)
{
    if (frame->width <= 0 || frame->height <= 0 || frame->format < 0)
        return {};
    double displayWidth = frame->width;
    // Pixels need not be square: 1440 x 1080 at 4:3 is shown 1920 wide, and with maxSide 480 the
    // scale is 0.25, giving 480 x 270.
    if (sampleAspect.num > 0 && sampleAspect.den > 0)
        displayWidth = frame->width * av_q2d(sampleAspect);
    double scale = 1.0;
    const double longer = std::max(displayWidth, double(frame->height));
    if (maxSide > 0 && longer > maxSide)
        scale = maxSide / longer;
    const int w = std::max(1, int(std::lround(displayWidth * scale)));
    const int h = std::max(1, int(std::lround(frame->height * scale)));
    SwsContext* sws = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), w, h,
                                     AV_PIX_FMT_RGB32, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!sws)
        return {};
    QImage image(w, h, QImage::Format_RGB32);
    if (image.isNull()) {
        sws_freeContext(sws);
        return {};
    }
    uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
    int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
    const int rows = sws_scale(sws, frame->data, frame->linesize, 0, frame->height, planes, strides);
    sws_freeContext(sws);
    if (rows <= 0)
        return {};
    // FFmpeg's angle is counterclockwise and Qt's rotate() is clockwise, hence the minus sign. A
    // matrix that cannot be inverted gives NaN, which must be caught before lround.
    if (std::isfinite(rotation) && std::lround(rotation) % 360 != 0)
        image = image.transformed(QTransform().rotate(-rotation));
    return image;
}

} // namespace

QImage MediaReading::attachedPicture(const QString& path, int maxSide, const Cancel& cancel, double budgetSeconds)
{
    MediaInput in;
    if (!in.open(path, budgetSeconds, cancel))
        return {};
    for (unsigned i = 0; i < in.context()->nb_streams; ++i) {
        const AVStream* stream = in.context()->streams[i];
        if (!(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            continue;
        // The packet belongs to the stream, so the input stays open while it is decoded. A cover
        // that fails to decode is passed over for the next.
        QImage image = pictureOf(stream->attached_pic, maxSide);
        if (!image.isNull())
            return image;
    }
    return {};
}

QImage MediaReading::videoFrame(const QString& path, int maxSide, const Cancel& cancel, double budgetSeconds)
{
    MediaInput in;
    if (!in.open(path, budgetSeconds, cancel))
        return {};
    if (avformat_find_stream_info(in.context(), nullptr) < 0)
        return {};
    int index = -1;
    for (unsigned i = 0; i < in.context()->nb_streams; ++i) {
        const AVStream* s = in.context()->streams[i];
        if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(s->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            index = int(i);
            break;
        }
    }
    if (index < 0)
        return {};
    AVStream* stream = in.context()->streams[index];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return {};
    AVCodecContext* decoder = avcodec_alloc_context3(codec);
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    // The free functions accept null pointers, so this also serves when only some of the
    // allocations succeeded.
    const auto cleanUp = [&] {
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&decoder);
    };
    if (!decoder || !frame || !packet || avcodec_parameters_to_context(decoder, stream->codecpar) < 0) {
        cleanUp();
        return {};
    }
    decoder->thread_count = 1;
    if (avcodec_open2(decoder, codec, nullptr) < 0) {
        cleanUp();
        return {};
    }

    // Starts at the keyframe at or before a tenth of the duration, so 60 s into a 600 s file. No
    // packet has been sent yet, so the decoder needs no flush. A failed seek is not fatal.
    if (in.context()->duration > 0)
        av_seek_frame(in.context(), -1, in.context()->duration / 10, AVSEEK_FLAG_BACKWARD);

    double rotation = 0;
    if (const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr))
        rotation = av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));

    QImage image;
    bool flushed = false;
    for (int packets = 0; packets < kMaxPackets && image.isNull(); ++packets) {
        const int read = av_read_frame(in.context(), packet);
        // The first failed read, end of file included, starts the drain and a second ends the
        // loop. AVERROR_EXIT means the input was interrupted, so draining is skipped.
        if (read < 0) {
            if (flushed || read == AVERROR_EXIT)
                break;
            flushed = true;
            avcodec_send_packet(decoder, nullptr); // drain what the decoder holds
        } else if (packet->stream_index != index) {
            av_packet_unref(packet);
            continue;
        } else {
            const int sent = avcodec_send_packet(decoder, packet);
            av_packet_unref(packet);
            if (sent < 0 && sent != AVERROR(EAGAIN))
                continue;
        }
        if (avcodec_receive_frame(decoder, frame) == 0) {
            const AVRational sar = frame->sample_aspect_ratio.num ? frame->sample_aspect_ratio
                                                                   : stream->sample_aspect_ratio;
            image = convertFrame(frame, sar, rotation, maxSide);
            av_frame_unref(frame);
        }
        // The interrupt callback acts during input, so time spent decoding is checked here. A
        // picture already made is still returned.
        if (in.interrupted())
            break;
    }
    cleanUp();
    return image;
}

QImage MediaReading::thumbnail(const QString& path, int maxSide, const Cancel& cancel, double budgetSeconds)
{
    const auto start = Clock::now();
    QImage image = videoFrame(path, maxSide, cancel, budgetSeconds);
    if (!image.isNull())
        return image;
    // Both attempts share one budget: of 5 s with 3.5 s used, the cover gets 1.5 s. A null image
    // does not say why video failed, so cancellation is asked again.
    const double spent = std::chrono::duration<double>(Clock::now() - start).count();
    if (spent >= budgetSeconds || (cancel && cancel()))
        return {};
    return attachedPicture(path, maxSide, cancel, budgetSeconds - spent);
}

} // namespace qm
