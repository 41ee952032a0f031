#include "Core/OnboardingStage/SilkGrade.h"

#include <QMutex>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace qm {

SilkRamp SilkRamp::fromHexes(const QList<quint32>& hexes)
{
    SilkRamp ramp;
    ramp.stops.reserve(hexes.size());
    for (quint32 h : hexes)
        ramp.stops.append({float((h >> 16) & 255) / 255.f, float((h >> 8) & 255) / 255.f, float(h & 255) / 255.f});
    return ramp;
}

SilkRamp SilkRamp::mixed(const SilkRamp& other, float t) const
{
    SilkRamp out = *this;
    const qsizetype shared = std::min(stops.size(), other.stops.size());
    for (qsizetype i = 0; i < shared; ++i)
        for (int c = 0; c < 3; ++c)
            out.stops[i][c] = stops[i][c] + (other.stops[i][c] - stops[i][c]) * t;
    return out;
}

namespace SilkGrade {

float toLinear(float c)
{
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

float toSrgb(float linear)
{
    const float c = std::clamp(linear, 0.f, 1.f);
    return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.f / 2.4f) - 0.055f;
}

Table table(const SilkRamp& ramp)
{
    QList<SilkRgb> stops;
    stops.append(ground);
    stops.append(ramp.stops);
    if (stops.size() < 2)
        stops = {ground, ground};
    const int n = int(stops.size());
    Table out{};
    for (int i = 0; i < 256; ++i) {
        double t = (double(i) / 255.0 - 0.24) / 0.74;
        t = std::isnan(t) ? 0.0 : std::clamp(t, 0.0, 1.0);
        const double f = std::pow(t, 1.35) * double(n - 1);
        const int k = std::min(int(f), n - 2);
        const double frac = f - k;
        for (int c = 0; c < 3; ++c) {
            const double v = stops[k][c] + frac * (stops[k + 1][c] - stops[k][c]);
            out[i][c] = toLinear(float(v));
        }
    }
    return out;
}

std::shared_ptr<const Table> lookup(const SilkRamp& ramp)
{
    static QMutex mutex;
    static SilkRamp cachedRamp;
    static std::shared_ptr<const Table> cached;
    {
        QMutexLocker lock(&mutex);
        if (cached && cachedRamp == ramp)
            return cached;
    }
    // Built outside the lock: two threads may both build one, the later store wins.
    auto built = std::make_shared<const Table>(table(ramp));
    QMutexLocker lock(&mutex);
    cachedRamp = ramp;
    cached = built;
    return built;
}

float veilAlpha(float veil, float opacity)
{
    return 1.f - std::pow(std::max(0.f, (1.f - veil) * opacity), 2.2f);
}

QSize gradeSize(QSize clip, double gradeWidth)
{
    if (clip.isEmpty() || clip.width() <= gradeWidth || gradeWidth <= 0)
        return clip;
    const double height = double(clip.height()) * gradeWidth / double(clip.width());
    return {int(std::round(gradeWidth)), std::max(1, int(std::round(height)))};
}

SilkRamp meltAt(const SilkRamp& from, const SilkRamp& to, double elapsed, double duration)
{
    if (duration <= 0 || elapsed >= duration)
        return to;
    const double p = std::clamp(elapsed / duration, 0.0, 1.0);
    return from.mixed(to, float(p * p * (3 - 2 * p)));
}

namespace {

// Linear light in 0...1 to an sRGB byte, in steps fine enough that the table's own error stays under
// a fifth of a level.
constexpr int kEncodeSteps = 16384;

const std::array<quint8, kEncodeSteps + 1>& encodeTable()
{
    static const auto table = [] {
        std::array<quint8, kEncodeSteps + 1> t{};
        for (int i = 0; i <= kEncodeSteps; ++i)
            t[i] = quint8(std::lround(toSrgb(float(i) / kEncodeSteps) * 255.f));
        return t;
    }();
    return table;
}

inline quint8 encode(float linear)
{
    const int i = int(std::clamp(linear, 0.f, 1.f) * kEncodeSteps + 0.5f);
    return encodeTable()[i];
}

} // namespace

namespace {

// The colours of a grey frame's 256 levels, row by row (one row for all when there is no veil): what
// grading a grey frame looks up. They depend only on the ramp, the veil and the frame's height, so a
// resting palette builds them once and every later frame only looks its pixels up.
struct LevelRows {
    SilkRamp ramp;
    std::optional<Finish> finish;
    int height = 0;
    std::vector<std::array<QRgb, 256>> rows;
};

std::shared_ptr<const LevelRows> buildLevelRows(const SilkRamp& ramp, const std::optional<Finish>& finish, int height)
{
    auto out = std::make_shared<LevelRows>();
    out->ramp = ramp;
    out->finish = finish;
    out->height = height;
    const std::shared_ptr<const Table> lut = lookup(ramp);
    const Table& entries = *lut;
    const SilkRgb veil{toLinear(veilColour[0]), toLinear(veilColour[1]), toLinear(veilColour[2])};
    const float top = finish ? veilAlpha(finish->veilTop, finish->opacity) : 0.f;
    const float bottom = finish ? veilAlpha(finish->veilBottom, finish->opacity) : 0.f;
    out->rows.resize(finish ? size_t(height) : 1);
    for (int y = 0; y < int(out->rows.size()); ++y) {
        const float a = finish ? top + (bottom - top) * ((float(y) + 0.5f) / float(height)) : 0.f;
        const float keep = 1.f - a;
        const float vr = veil[0] * a, vg = veil[1] * a, vb = veil[2] * a;
        std::array<QRgb, 256>& levels = out->rows[size_t(y)];
        for (int k = 0; k < 256; ++k) {
            const SilkRgb& c = entries[std::min(k, 254)];
            const SilkRgb& hi = entries[std::min(k, 254) + 1];
            const float frac = float(k) - float(std::min(k, 254));
            levels[k] = qRgb(encode((c[0] + (hi[0] - c[0]) * frac) * keep + vr),
                             encode((c[1] + (hi[1] - c[1]) * frac) * keep + vg),
                             encode((c[2] + (hi[2] - c[2]) * frac) * keep + vb));
        }
    }
    return out;
}

// The level rows through a cache of the last two asked for (the backdrop and the theme swatch may
// grade at once); a melt builds them anew each frame. Any thread.
std::shared_ptr<const LevelRows> levelRows(const SilkRamp& ramp, const std::optional<Finish>& finish, int height)
{
    static QMutex mutex;
    static std::array<std::shared_ptr<const LevelRows>, 2> cached;
    {
        QMutexLocker lock(&mutex);
        for (const auto& rows : cached)
            if (rows && rows->height == height && rows->finish == finish && rows->ramp == ramp)
                return rows;
    }
    // Built outside the lock: two threads may both build them, the later store wins.
    std::shared_ptr<const LevelRows> built = buildLevelRows(ramp, finish, height);
    QMutexLocker lock(&mutex);
    cached[1] = cached[0];
    cached[0] = built;
    return built;
}

} // namespace

QImage gradeImage(const QImage& frame, const SilkRamp& ramp, const std::optional<Finish>& finish, double gradeWidth,
                  QImage reuse)
{
    if (frame.isNull())
        return {};
    // A grey picture (the video's luma plane) is its own grey level; anything else is read as RGB.
    const bool grey = frame.format() == QImage::Format_Grayscale8;
    QImage source = grey ? frame : frame.convertToFormat(QImage::Format_RGB32);
    const QSize size = gradeSize(source.size(), gradeWidth);
    if (size != source.size())
        source = source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    // Written over `reuse` when it is a picture of this size held nowhere else: a playing clip's
    // frames then take no fresh memory (whose first touch, and its return to the system when let go
    // on another thread, cost more than the grade itself).
    QImage out = reuse.size() == size && reuse.format() == QImage::Format_RGB32 && reuse.isDetached()
                     ? std::move(reuse)
                     : QImage(size, QImage::Format_RGB32);
    if (out.isNull())
        return {};
    const int w = size.width();
    const int h = size.height();
    if (grey) {
        const std::shared_ptr<const LevelRows> levels = levelRows(ramp, finish, h);
        for (int y = 0; y < h; ++y) {
            const std::array<QRgb, 256>& row = levels->rows[finish ? size_t(y) : 0];
            const uchar* bytes = source.constScanLine(y);
            auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < w; ++x)
                line[x] = row[bytes[x]];
        }
        return out;
    }
    const std::shared_ptr<const Table> lut = lookup(ramp);
    const Table& entries = *lut;
    const SilkRgb veil{toLinear(veilColour[0]), toLinear(veilColour[1]), toLinear(veilColour[2])};
    const float top = finish ? veilAlpha(finish->veilTop, finish->opacity) : 0.f;
    const float bottom = finish ? veilAlpha(finish->veilBottom, finish->opacity) : 0.f;
    for (int y = 0; y < h; ++y) {
        const float a = finish ? top + (bottom - top) * ((float(y) + 0.5f) / float(h)) : 0.f;
        const float keep = 1.f - a;
        const float vr = veil[0] * a, vg = veil[1] * a, vb = veil[2] * a;
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb p = in[x];
            const float pos = 0.2126f * float(qRed(p)) + 0.7152f * float(qGreen(p)) + 0.0722f * float(qBlue(p));
            const int k = std::min(int(pos), 254);
            const float frac = std::min(pos - float(k), 1.f);
            const SilkRgb& lo = entries[k];
            const SilkRgb& hi = entries[k + 1];
            const float r = lo[0] + (hi[0] - lo[0]) * frac;
            const float g = lo[1] + (hi[1] - lo[1]) * frac;
            const float b = lo[2] + (hi[2] - lo[2]) * frac;
            line[x] = qRgb(encode(r * keep + vr), encode(g * keep + vg), encode(b * keep + vb));
        }
    }
    return out;
}

} // namespace SilkGrade

} // namespace qm
