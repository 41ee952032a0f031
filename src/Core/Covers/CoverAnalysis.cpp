/*
 * Finds a picture's colours: a lead tone, a palette of up to three tones ordered from left to
 * right, and a soft square field. Several pictures are first joined into a strip; the strip or
 * single picture is drawn into a square sample whose bytes go to the pixel overload. There
 * coloured pixels vote in a hue histogram, the strongest peaks become tones, and a reduced copy of
 * the pixels is blurred into the field. A single colour skips the histogram and builds its field
 * from a flat square. No state is kept between calls.
 */
#include "Core/Covers/CoverAnalysis.h"

#include "Core/Appearance/ToneMath.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace qm {

namespace {

constexpr double degrees = 180.0 / std::numbers::pi;

// One premultiplied pixel back to 0xRRGGBB: each channel / alpha, capped at 255, rounded.
quint32 unpremultiplied(const uchar* p)
{
    // Alpha must not be 0 here; both callers skip pixels at or below half alpha first. Channel 100
    // at alpha 200 gives 127.5, rounded to 128.
    const double alpha = p[3];
    quint32 hex = 0;
    for (int c = 0; c < 3; ++c) {
        const double v = std::min(255.0, double(p[c]) * 255.0 / alpha);
        hex = (hex << 8) | quint32(std::lround(v));
    }
    return hex;
}

double hueOf(double a, double b)
{
    double h = std::atan2(b, a) * degrees;
    if (h < 0)
        h += 360.0;
    // A tiny negative angle plus 360 can round to exactly 360, which has to wrap to 0.
    if (h >= 360.0)
        h -= 360.0;
    return h;
}

quint32 coverTone(double lightness, double chroma, double hue)
{
    return ToneMath::hex(std::clamp(lightness, 0.62, 0.78), std::clamp(chroma * 1.25, 0.11, 0.19), hue);
}

// A hue peak: its finished tone, its mean horizontal position from 0 to 1, and the histogram
// weight that ranks it.
struct Candidate {
    quint32 tone;
    double at;
    double weight;
};

} // namespace

std::optional<CoverReading> CoverAnalysis::reading(const uchar* pixels, int count)
{
    if (count <= 0 || !pixels)
        return std::nullopt;
    // The pixels are taken as a square, so a count of 4,096 means rows of 64. The horizontal
    // positions below depend on it.
    const int side = std::max(1, int(std::lround(std::sqrt(double(count)))));
    constexpr int bins = 36;
    std::array<double, bins> sumCos{}, sumSin{}, sumL{}, sumC{}, sumW{}, sumX{};
    int opaque = 0;
    int coloured = 0;
    for (int i = 0; i < count; ++i) {
        const uchar* p = pixels + qsizetype(i) * 4;
        if (p[3] / 255.0 <= 0.5)
            continue;
        ++opaque;
        const ToneMath::Lab lab = ToneMath::oklab(unpremultiplied(p));
        const double chroma = std::hypot(lab.a, lab.b);
        // Near-black, near-white and greyish pixels are left out, as their hue is mostly noise.
        // They still count as opaque.
        if (!(lab.l > 0.18 && lab.l < 0.97 && chroma > 0.025))
            continue;
        const double h = hueOf(lab.a, lab.b);
        // Bins are 10 degrees wide: hue 359.9 falls in bin 35, and the cap guards the array
        // against rounding.
        const int bin = std::min(bins - 1, int(std::floor(h / 360.0 * bins)));
        // Squaring favours vivid pixels: chroma 0.2 weighs four times as much as 0.1.
        const double w = chroma * chroma;
        // Hue is summed as a vector because plain angles average wrongly across the wrap: 355 and
        // 5 degrees must give 0, not 180.
        sumCos[bin] += w * std::cos(h / degrees);
        sumSin[bin] += w * std::sin(h / degrees);
        sumL[bin] += w * lab.l;
        sumC[bin] += w * chroma;
        sumW[bin] += w;
        sumX[bin] += w * ((i % side) + 0.5) / side;
        ++coloured;
    }
    // At least 1% of the opaque pixels must be coloured: 40 out of 4,000 are enough, 39 are not.
    if (opaque == 0 || coloured < 0.01 * opaque)
        return std::nullopt;

    // Peaks are searched in a copy that gets blanked, while the sums stay whole for the averages.
    std::array<double, bins> work = sumW;
    QList<Candidate> candidates;
    for (int pass = 0; pass < 3; ++pass) {
        int peak = 0;
        double best = -1;
        for (int j = 0; j < bins; ++j) {
            // Three neighbouring bins are added, wrapping round the circle, so a hue that
            // straddles a bin border is not split.
            const double s = work[(j + bins - 1) % bins] + work[j] + work[(j + 1) % bins];
            if (s > best) {
                best = s;
                peak = j;
            }
        }
        if (candidates.isEmpty()) {
            // The first peak must have some weight, or there is no reading. Later ones need at
            // least a fifth of the first one's weight, or the search ends.
            if (best <= 0)
                return std::nullopt;
        } else if (best <= 0 || best < 0.2 * candidates.first().weight) {
            break;
        }
        double w = 0, c = 0, cs = 0, sn = 0, l = 0, x = 0;
        for (int d = -1; d <= 1; ++d) {
            const int j = (peak + d + bins) % bins;
            w += sumW[j];
            c += sumC[j];
            cs += sumCos[j];
            sn += sumSin[j];
            l += sumL[j];
            x += sumX[j];
        }
        const double meanChroma = w > 0 ? c / w : 0;
        // If the strongest hue is too pale, the whole picture has no reading. A later pale one is
        // passed over, but its bins are blanked all the same.
        if (meanChroma >= 0.03) {
            candidates.append({coverTone(l / w, meanChroma, hueOf(cs, sn)), x / w, best});
        } else if (candidates.isEmpty()) {
            return std::nullopt;
        }
        // Blanks 90 degrees around the peak, so that the next pass finds another hue and not this
        // one's flank.
        for (int d = -4; d <= 4; ++d)
            work[(peak + d + bins) % bins] = 0;
    }
    if (candidates.isEmpty())
        return std::nullopt;

    CoverReading result;
    result.tone = candidates.first().tone;
    QList<Candidate> ordered = candidates;
    // The lead tone is already taken from the strongest peak; only the palette goes by position.
    // Equal positions keep the order in which they were found.
    std::stable_sort(ordered.begin(), ordered.end(), [](const Candidate& a, const Candidate& b) { return a.at < b.at; });
    for (const Candidate& c : ordered)
        result.palette.append(c.tone);
    int reducedWidth = side;
    const std::vector<uchar> small = reduced(pixels, side, fieldSide, &reducedWidth);
    // Uses the width that came back, since the pixels may not have been reduced.
    result.field = field(small.data(), reducedWidth * reducedWidth, reducedWidth, result.tone);
    return result;
}

std::vector<uchar> CoverAnalysis::reduced(const uchar* pixels, int width, int target, int* newWidth)
{
    // Only a whole divisor gives equal blocks; otherwise the pixels are copied as they are and the
    // old width is reported. Reducing 48 to 16 averages blocks of 3 x 3.
    if (target >= width || target <= 0 || width % target != 0) {
        *newWidth = width;
        return std::vector<uchar>(pixels, pixels + qsizetype(width) * width * 4);
    }
    const int block = width / target;
    std::vector<uchar> out(qsizetype(target) * target * 4);
    for (int ty = 0; ty < target; ++ty) {
        for (int tx = 0; tx < target; ++tx) {
            // Averaging premultiplied bytes weights colour by alpha, so transparent pixels do not
            // tint a block.
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int dy = 0; dy < block; ++dy) {
                    for (int dx = 0; dx < block; ++dx)
                        sum += pixels[(qsizetype(ty * block + dy) * width + tx * block + dx) * 4 + c];
                }
                out[(qsizetype(ty) * target + tx) * 4 + c] = uchar(sum / (block * block));
            }
        }
    }
    *newWidth = target;
    return out;
}

std::vector<double> CoverAnalysis::blur(const std::vector<double>& plane, int side, double sigma)
{
    // The kernel reaches three sigma each way: sigma 2 gives r = 6 and 13 weights. Sigma must be
    // above 0, or the centre weight becomes 0 / 0.
    const int r = std::max(1, int(std::ceil(3 * sigma)));
    std::vector<double> kernel(2 * r + 1);
    double sum = 0;
    for (int i = -r; i <= r; ++i) {
        kernel[i + r] = std::exp(-double(i * i) / (2 * sigma * sigma));
        sum += kernel[i + r];
    }
    for (double& k : kernel)
        k /= sum;
    // A Gaussian splits into a pass along rows and one along columns, which costs far less than a
    // square kernel.
    std::vector<double> across(plane.size(), 0.0), out(plane.size(), 0.0);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            double v = 0;
            for (int i = -r; i <= r; ++i) {
                const int xx = x + i;
                // Cells outside the square add nothing and the weights are not rescaled, so values
                // sink towards the edges. field() cancels this by dividing by a weight plane
                // blurred the same way.
                if (xx >= 0 && xx < side)
                    v += plane[qsizetype(y) * side + xx] * kernel[i + r];
            }
            across[qsizetype(y) * side + x] = v;
        }
    }
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            double v = 0;
            for (int i = -r; i <= r; ++i) {
                const int yy = y + i;
                if (yy >= 0 && yy < side)
                    v += across[qsizetype(yy) * side + x] * kernel[i + r];
            }
            out[qsizetype(y) * side + x] = v;
        }
    }
    return out;
}

// Spreads the colours of the vivid cells over the whole square. Lab values are multiplied by a
// weight and blurred together with that weight; their quotient is a weighted mean in which grey or
// empty cells have no say.
CoverField CoverAnalysis::field(const uchar* pixels, int count, int width, quint32 fallback)
{
    const qsizetype n = qsizetype(width) * width;
    std::vector<double> pa(n, 0.0), pb(n, 0.0), pl(n, 0.0), pk(n, 0.0);
    const qsizetype used = std::min<qsizetype>(count, n);
    for (qsizetype i = 0; i < used; ++i) {
        const uchar* p = pixels + i * 4;
        if (p[3] / 255.0 <= 0.5)
            continue;
        const ToneMath::Lab lab = ToneMath::oklab(unpremultiplied(p));
        if (!(lab.l > 0.12 && lab.l < 0.98))
            continue;
        const double chroma = std::hypot(lab.a, lab.b);
        // The weight fades in between chroma 0.02 and 0.07, so there is no hard edge: chroma 0.045
        // counts half, 0.0225.
        const double k = chroma * std::min(1.0, std::max(0.0, (chroma - 0.02) / 0.05));
        if (k == 0)
            continue;
        pa[i] = lab.a * k;
        pb[i] = lab.b * k;
        pl[i] = lab.l * k;
        pk[i] = k;
    }
    // Sigmas are fractions of the width. The narrow blur keeps local colour, and the wide ones
    // carry it into areas without any.
    const struct {
        double sigma, factor;
    } scales[] = {{0.045, 1.0}, {0.13, 0.6}, {0.35, 0.4}};
    std::vector<double> sa(n, 0.0), sb(n, 0.0), sl(n, 0.0), sk(n, 0.0);
    for (const auto& s : scales) {
        const double sigma = s.sigma * width;
        const auto ba = blur(pa, width, sigma), bb = blur(pb, width, sigma), bl = blur(pl, width, sigma),
                   bk = blur(pk, width, sigma);
        for (qsizetype i = 0; i < n; ++i) {
            sa[i] += ba[i] * s.factor;
            sb[i] += bb[i] * s.factor;
            sl[i] += bl[i] * s.factor;
            sk[i] += bk[i] * s.factor;
        }
    }
    const ToneMath::Lab back = ToneMath::oklab(fallback);
    const double backChroma = std::hypot(back.a, back.b);
    const double backHue = hueOf(back.a, back.b);
    CoverField result;
    result.side = width;
    result.rgba.resize(n * 4);
    for (qsizetype i = 0; i < n; ++i) {
        double l = back.l, c = backChroma, h = backHue;
        // Below this no coloured cell is in reach and the quotient would be meaningless, so the
        // fallback tone stands in.
        if (sk[i] > 1e-9) {
            const double a = sa[i] / sk[i];
            const double b = sb[i] / sk[i];
            l = sl[i] / sk[i];
            c = std::hypot(a, b);
            h = hueOf(a, b);
        }
        // The field is made lighter than the tones: lightness 0.65 becomes 0.75, and 0.5 becomes
        // 0.6 and is raised to 0.68.
        const quint32 hex = ToneMath::hex(std::clamp(l + 0.1, 0.68, 0.84), std::clamp(c * 1.5, 0.1, 0.19), h);
        result.rgba[i * 4] = char((hex >> 16) & 0xFF);
        result.rgba[i * 4 + 1] = char((hex >> 8) & 0xFF);
        result.rgba[i * 4 + 2] = char(hex & 0xFF);
        result.rgba[i * 4 + 3] = char(0xFF);
    }
    return result;
}

std::optional<CoverReading> CoverAnalysis::reading(quint32 mark)
{
    const ToneMath::Lab lab = ToneMath::oklab(mark);
    const double chroma = std::hypot(lab.a, lab.b);
    // A colour this grey has no reliable hue to build on.
    if (chroma <= 0.02)
        return std::nullopt;
    CoverReading result;
    result.tone = coverTone(lab.l, chroma, hueOf(lab.a, lab.b));
    result.palette = {result.tone};
    // Sending a flat square through field() gives a plain colour the same lift in lightness and
    // chroma as a picture's field.
    std::vector<uchar> flat(qsizetype(fieldSide) * fieldSide * 4);
    for (qsizetype i = 0; i < qsizetype(fieldSide) * fieldSide; ++i) {
        flat[i * 4] = uchar(result.tone >> 16);
        flat[i * 4 + 1] = uchar(result.tone >> 8);
        flat[i * 4 + 2] = uchar(result.tone);
        flat[i * 4 + 3] = 255;
    }
    result.field = field(flat.data(), fieldSide * fieldSide, fieldSide, result.tone);
    return result;
}

QImage CoverAnalysis::sample(const QImage& picture)
{
    QImage out(sampleSide, sampleSide, QImage::Format_RGBA8888_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Stretches to a square without keeping proportions. Horizontal order survives: in a strip of
    // three pictures each takes a third of the sample's width.
    painter.drawImage(QRectF(0, 0, sampleSide, sampleSide), picture);
    painter.end();
    return out;
}

std::optional<CoverReading> CoverAnalysis::reading(const QImage& picture)
{
    if (picture.isNull())
        return std::nullopt;
    const QImage s = sample(picture);
    std::vector<uchar> pixels(qsizetype(sampleSide) * sampleSide * 4);
    for (int y = 0; y < sampleSide; ++y)
        std::copy_n(s.constScanLine(y), sampleSide * 4, pixels.data() + qsizetype(y) * sampleSide * 4);
    return reading(pixels.data(), sampleSide * sampleSide);
}

QImage CoverAnalysis::strip(const QList<QImage>& pictures)
{
    QImage out(sampleSide * int(pictures.size()), sampleSide, QImage::Format_RGBA8888_Premultiplied);
    if (out.isNull())
        return out;
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int i = 0; i < pictures.size(); ++i) {
        const QImage& p = pictures[i];
        // A picture that cannot be drawn leaves its tile transparent, and the reading ignores such
        // pixels.
        if (p.isNull() || p.width() <= 0 || p.height() <= 0)
            continue;
        // The shorter side fills the tile and the longer one is cropped at both ends: a 200 x 100
        // picture shows its middle 100 columns.
        const double scale = double(sampleSide) / std::min(p.width(), p.height());
        const QSizeF size(p.width() * scale, p.height() * scale);
        const QRectF tile(i * sampleSide, 0, sampleSide, sampleSide);
        painter.save();
        // Without the clip, a wide picture would spill into the neighbouring tiles.
        painter.setClipRect(tile);
        painter.drawImage(QRectF(tile.center() - QPointF(size.width() / 2, size.height() / 2), size), p);
        painter.restore();
    }
    painter.end();
    return out;
}

std::optional<CoverReading> CoverAnalysis::reading(const QList<QImage>& pictures)
{
    if (pictures.isEmpty())
        return std::nullopt;
    if (pictures.size() == 1)
        return reading(pictures.first());
    const QImage s = strip(pictures);
    // If the strip could not be allocated, the first picture alone decides.
    return s.isNull() ? reading(pictures.first()) : reading(s);
}

QImage CoverAnalysis::image(const CoverField& field)
{
    if (!field.isUsable())
        return {};
    // A premultiplied format fits the bytes as they are, because field() writes every cell with
    // alpha 255.
    QImage out(field.side, field.side, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < field.side; ++y)
        std::copy_n(field.rgba.constData() + qsizetype(y) * field.side * 4, field.side * 4, out.scanLine(y));
    return out;
}

} // namespace qm
