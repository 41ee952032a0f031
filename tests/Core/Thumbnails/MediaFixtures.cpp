#include "MediaFixtures.h"

#include "support/TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace qmtest {

namespace {

QImage halves(int w, int h, QColor left, QColor right)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(left);
    QPainter(&image).fillRect(w / 2, 0, w - w / 2, h, right);
    return image;
}

// Y, Cb, Cr of an sRGB colour (BT.601, studio range).
void yuv(QColor c, uint8_t& y, uint8_t& u, uint8_t& v)
{
    const double r = c.red(), g = c.green(), b = c.blue();
    y = uint8_t(16 + 0.257 * r + 0.504 * g + 0.098 * b);
    u = uint8_t(128 - 0.148 * r - 0.291 * g + 0.439 * b);
    v = uint8_t(128 + 0.439 * r - 0.368 * g - 0.071 * b);
}

} // namespace

QByteArray jpegBytes(int w, int h, QColor colour)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    QImageWriter writer(&buffer, "JPEG");
    writer.write(image);
    return bytes;
}

bool writeJpeg(const QString& path, int w, int h, QColor left, QColor right, bool rotated)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPEG");
    writer.setQuality(95);
    if (!writer.write(halves(w, h, left, right)))
        return false;
    if (rotated) {
        // An APP1 segment right after SOI: "Exif\0\0", a little-endian TIFF header and one IFD entry,
        // Orientation (0x0112, SHORT) = 6.
        const QByteArray tiff = QByteArray("II*\0\x08\0\0\0", 8) + QByteArray("\x01\0", 2)
                                + QByteArray("\x12\x01\x03\0\x01\0\0\0\x06\0\0\0", 12) + QByteArray(4, '\0');
        const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
        const int length = payload.size() + 2;
        QByteArray app1("\xff\xe1", 2);
        app1.append(char(length >> 8)).append(char(length & 0xff)).append(payload);
        bytes.insert(2, app1);
    }
    return writeFile(path, bytes);
}

bool writeVideo(const QString& path, int w, int h, int seconds, QColor early, QColor later)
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
        avcodec_send_frame(enc, nullptr);
        drain();
        ok = av_write_trailer(oc) >= 0;
    }
    if (oc && oc->pb)
        avio_closep(&oc->pb);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&enc);
    avformat_free_context(oc);
    return ok;
}

bool writeMp3(const QString& path, const QByteArray& cover)
{
    QByteArray tag;
    if (!cover.isEmpty()) {
        const QByteArray body = QByteArray(1, '\0') + "image/jpeg" + QByteArray(1, '\0') + QByteArray(1, '\x03')
                                + QByteArray(1, '\0') + cover;
        QByteArray frame("APIC");
        const quint32 n = quint32(body.size());
        frame.append(char(n >> 24)).append(char(n >> 16)).append(char(n >> 8)).append(char(n));
        frame.append(QByteArray(2, '\0')).append(body);
        const quint32 size = quint32(frame.size());
        tag = QByteArray("ID3\x03\0\0", 6);
        for (const int shift : {21, 14, 7, 0})
            tag.append(char((size >> shift) & 0x7f)); // syncsafe
        tag.append(frame);
    }
    // MPEG-1 Layer III, 128 kbit/s, 44.1 kHz, no padding: 417 bytes a frame; zero side information
    // and main data decode as silence.
    QByteArray audio;
    for (int i = 0; i < 40; ++i)
        audio.append(QByteArray("\xff\xfb\x90\x64", 4)).append(QByteArray(413, '\0'));
    return writeFile(path, tag + audio);
}

bool writePdf(const QString& path, QColor top)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QSizeF(100, 140), QPageSize::Millimeter));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    const QRect page(0, 0, writer.width(), writer.height());
    painter.fillRect(page, Qt::white);
    painter.fillRect(QRect(0, 0, page.width(), page.height() / 2), top);
    return painter.end();
}

} // namespace qmtest
