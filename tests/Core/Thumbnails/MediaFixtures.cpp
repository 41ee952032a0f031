/*
 * Builds small media files for the thumbnail tests: JPEG, video, MP3 and PDF. Pictures are encoded
 * in memory so that bytes can be added before the file is written, the MP3 is assembled byte by
 * byte, and video is handed to the writers that mediaWriters() supplies. The functions that write
 * a file report failure by returning false, so a test can stop before using a missing fixture.
 */
#include "MediaFixtures.h"

#include "support/MediaWriting.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>

namespace qmtest {

namespace {

// With an odd width the right half takes the extra column: 5 becomes 2 and 3. The temporary
// painter ends with its statement, so the image is complete when returned.
QImage halves(int w, int h, QColor left, QColor right)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(left);
    QPainter(&image).fillRect(w / 2, 0, w - w / 2, h, right);
    return image;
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
        // The segment length counts its own two bytes but not the marker: 6 bytes of header and 26
        // of TIFF data make 32, so 34 is written, high byte first.
        const int length = payload.size() + 2;
        QByteArray app1("\xff\xe1", 2);
        app1.append(char(length >> 8)).append(char(length & 0xff)).append(payload);
        // Offset 2 is just past the two-byte SOI marker that opens the JPEG.
        bytes.insert(2, app1);
    }
    return writeFile(path, bytes);
}

bool writeVideo(const QString& path, int w, int h, int seconds, QColor early, QColor later)
{
    // When no writers are available this returns false without touching the path.
    const MediaWriters* writers = mediaWriters();
    return writers && writers->video(path, w, h, seconds, early, later);
}

bool writeMp3(const QString& path, const QByteArray& cover, int frames)
{
    QByteArray tag;
    if (!cover.isEmpty()) {
        // The APIC body is a text encoding byte, the zero-ended MIME type, the picture type (3,
        // front cover), an empty zero-ended description and then the picture itself.
        const QByteArray body = QByteArray(1, '\0') + "image/jpeg" + QByteArray(1, '\0') + QByteArray(1, '\x03')
                                + QByteArray(1, '\0') + cover;
        QByteArray frame("APIC");
        // ID3v2.3 writes a frame's size as a plain big-endian number covering the body only, while
        // the tag size below uses 7 bits a byte and includes the frame header. A size of 300 ends
        // in the bytes 1, 44 in the first form and 2, 44 in the second.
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
    // A 4-byte header and 413 zeros make up the 417 bytes.
    for (int i = 0; i < frames; ++i)
        audio.append(QByteArray("\xff\xfb\x90\x64", 4)).append(QByteArray(413, '\0'));
    return writeFile(path, tag + audio);
}

bool writePdf(const QString& path, QColor top)
{
    QPdfWriter writer(path);
    // Size and margins are set before painting begins so that they apply to the first page; with
    // no margins, the rectangle below covers the whole sheet.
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
