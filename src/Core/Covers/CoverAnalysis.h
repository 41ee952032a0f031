#pragma once

// Reading colours from pictures: one main tone, up to three tones ordered left to right as they sit
// in the picture, and a soft colour field (side x side cells) for the header wash. Pictures are
// sampled at 96 x 96 and the field is made at 32 x 32 from premultiplied 8-bit RGBA pixels, in
// OKLab. Pure functions on values; safe on any thread. A grey, transparent or nearly colourless
// picture gives no reading rather than an error.

#include <QByteArray>
#include <QImage>
#include <QList>

#include <optional>
#include <vector>

namespace qm {

struct CoverField {
    int side = 0;
    QByteArray rgba;   // four bytes per cell in row order: red, green, blue, 255
    bool operator==(const CoverField&) const = default;
    bool isUsable() const { return side > 0 && rgba.size() == qsizetype(side) * side * 4; }
};

struct CoverReading {
    quint32 tone = 0;          // 0xRRGGBB, the strongest colour
    QList<quint32> palette;    // one to three tones, left to right
    CoverField field;
    bool operator==(const CoverReading&) const = default;
};

class CoverAnalysis {
public:
    static constexpr int sampleSide = 96;
    static constexpr int fieldSide = 32;

    // Premultiplied RGBA bytes of a square picture of `count` pixels.
    static std::optional<CoverReading> reading(const uchar* pixels, int count);
    static CoverField field(const uchar* pixels, int count, int width, quint32 fallback);
    static std::optional<CoverReading> reading(quint32 mark);
    // One picture stretched over the 96 x 96 sample; nothing for a null picture.
    static std::optional<CoverReading> reading(const QImage& picture);
    // Several pictures side by side in a strip of 96-pixel tiles, squeezed into the sample so each
    // keeps its horizontal place; one picture is read alone.
    static std::optional<CoverReading> reading(const QList<QImage>& pictures);
    static QImage image(const CoverField& field);

    // Steps, exposed for tests.
    static QImage sample(const QImage& picture);   // 96 x 96, premultiplied RGBA
    static QImage strip(const QList<QImage>& pictures);
    static std::vector<uchar> reduced(const uchar* pixels, int width, int target, int* newWidth);
    static std::vector<double> blur(const std::vector<double>& plane, int side, double sigma);
};

} // namespace qm
