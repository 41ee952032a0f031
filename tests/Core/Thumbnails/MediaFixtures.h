#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>

namespace qmtest {

// Fixtures made by the test itself.
// A JPEG of w × h whose left half is `left` and right half `right`, marked with EXIF orientation 6
// (shown turned 90° clockwise) when `rotated`.
bool writeJpeg(const QString& path, int w, int h, QColor left, QColor right, bool rotated);
// An MPEG-4 video in MP4, `seconds` long at 5 frames a second, all key frames: `early` for the first
// 0.6 s, then `later`.
bool writeVideo(const QString& path, int w, int h, int seconds, QColor early, QColor later);
// An MP3 of `frames` silent frames (26 ms each), with an ID3v2.3 APIC frame holding `cover` (JPEG
// bytes) when given.
bool writeMp3(const QString& path, const QByteArray& cover, int frames = 40);
QByteArray jpegBytes(int w, int h, QColor colour);
// A PDF page whose upper half is `top` on white paper.
bool writePdf(const QString& path, QColor top);

} // namespace qmtest
