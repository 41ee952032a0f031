#include "ScanFieldPainter.h"

#include "Core/DuplicateCard/ScanFieldLayout.h"

#include <QPainterPath>
#include <QRadialGradient>

#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qm::ScanFieldPainter {

namespace {

using ScanField::clamp01;
using ScanField::smooth;
using ScanField::unitNoise;
using Stage = DuplicateProgress::Stage;

QColor scanFieldTone(const DashboardLight& l, const LightTone& t, double x)
{
    return l.paint(t.at(std::clamp(t.alpha * x, 0.0, 1.0)));
}

QColor scanFieldWhite(double a)
{
    return QColor::fromRgbF(1, 1, 1, float(std::clamp(a, 0.0, 1.0)));
}

// A disc of light: `stops` from its centre to its rim at `r`. Two stops ending clear go straight into
// the kept soft layer when `kept` has one and `p` is its painter.
void scanFieldDisc(QPainter& p, QPointF c, double r, const QGradientStops& stops, Pages* kept = nullptr)
{
    if (kept && stops.size() == 2 && stops[0].first == 0 && stops[1].first == 1 && stops[1].second.alpha() == 0
        && kept->addSoftDisc(p, c, r, stops[0].second))
        return;
    QRadialGradient g(c, std::max(r, 0.01));
    g.setStops(stops);
    if (!stops.isEmpty() && stops.last().second.alpha() == 0) {
        // Clear beyond its rim: the square round the disc is the same picture, drawn without the
        // antialiased outline (a few spans a row instead of many, none handed to helper threads).
        p.save();
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillRect(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), g);
        p.restore();
        return;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(c, r, r);
}

// The first `share` of a path of quadratic pieces, as polylines.
QPainterPath scanFieldTrim(const QList<QPolygonF>& pieces, double share)
{
    double total = 0;
    for (const QPolygonF& piece : pieces)
        for (int i = 1; i < piece.size(); ++i)
            total += std::hypot(piece[i].x() - piece[i - 1].x(), piece[i].y() - piece[i - 1].y());
    double left = total * std::clamp(share, 0.0, 1.0);
    QPainterPath out;
    for (const QPolygonF& piece : pieces) {
        if (left <= 0 || piece.isEmpty())
            break;
        out.moveTo(piece[0]);
        for (int i = 1; i < piece.size() && left > 0; ++i) {
            const QPointF a = piece[i - 1], b = piece[i];
            const double d = std::hypot(b.x() - a.x(), b.y() - a.y());
            if (d <= left) {
                out.lineTo(b);
                left -= d;
            } else {
                out.lineTo(a + (b - a) * (left / d));
                left = 0;
            }
        }
    }
    return out;
}

// `path` (lines only) in dashes `on` long with `off` between them, the pattern starting `offset` into
// itself on every subpath, as a dashed pen does; each dash is drawn on its own, so the painter sees
// a few spans at a time (a whole dashed path was handed to its helper threads, whose wake-ups cost
// more than the dashes).
void scanFieldDashes(QPainter& p, const QPainterPath& path, double on, double off, double offset)
{
    const double period = on + off;
    double phase = 0;
    QPolygonF dash;
    QPointF last;
    const auto flush = [&] {
        if (dash.size() > 1)
            p.drawPolyline(dash);
        dash.clear();
    };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const QPointF to(e.x, e.y);
        if (e.isMoveTo()) {
            flush();
            phase = std::fmod(offset, period);
            if (phase < 0)
                phase += period;
            last = to;
            if (phase < on)
                dash.append(to);
            continue;
        }
        const double length = std::hypot(to.x() - last.x(), to.y() - last.y());
        double done = 0;
        while (done < length) {
            const bool inDash = phase < on;
            const double step = std::min(length - done, (inDash ? on : period) - phase);
            done += step;
            phase += step;
            const QPointF at = last + (to - last) * (done / length);
            if (inDash)
                dash.append(at);
            if (phase >= period - 1e-9) {
                phase = 0;
                dash.append(at);
            } else if (inDash && phase >= on - 1e-9) {
                flush();
            }
        }
        last = to;
    }
    flush();
}

QPolygonF scanFieldQuad(QPointF a, QPointF c, QPointF b)
{
    QPolygonF out;
    for (int i = 0; i <= 16; ++i) {
        const double t = i / 16.0, u = 1 - t;
        out.append(a * (u * u) + c * (2 * u * t) + b * (t * t));
    }
    return out;
}

QPainterPath scanFieldRounded(const QRectF& r, double radius)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

QPainterPath scanFieldPage(const QRectF& rect)
{
    return scanFieldRounded(rect, 0.22 * std::min(rect.width(), rect.height()));
}

void scanFieldLines(QPainter& p, const QRectF& rect, const QColor& colour)
{
    const double w = rect.width(), h = rect.height();
    const double lh = std::max(0.06 * h, 1.0);
    p.fillPath(scanFieldRounded({rect.left() + 0.18 * w, rect.top() + 0.36 * h, 0.64 * w, lh}, 1), colour);
    p.fillPath(scanFieldRounded({rect.left() + 0.18 * w, rect.top() + 0.56 * h, 0.42 * w, lh}, 1), colour);
}


// One part of a page's pictures laid in a colour: its channels' strengths (0 to 1), in the order the
// canvas keeps a pixel's bytes.
struct Tint {
    Pages::Part part = Pages::Part::fillFrom;
    std::array<double, 4> channels{};
};

// A colour's channels (0 to 255, premultiplied), in the order the canvas keeps a pixel's bytes.
std::array<double, 4> scanFieldChannels(const QColor& colour)
{
    const QRgb premultiplied = qPremultiply(colour.rgba());
    const quint32 pixel = premultiplied; // as an ARGB32 canvas keeps it
    quint8 bytes[4];
    std::memcpy(bytes, &pixel, 4);
    std::array<double, 4> channels{};
    for (int c = 0; c < 4; ++c)
        channels[c] = bytes[c];
    return channels;
}

// The tint of a colour (its channels) at an opacity.
Tint scanFieldTint(Pages::Part part, const std::array<double, 4>& channels, double opacity)
{
    Tint tint;
    tint.part = part;
    for (int c = 0; c < 4; ++c)
        tint.channels[c] = std::clamp(opacity, 0.0, 1.0) * channels[c] / 255.0;
    return tint;
}

// Whether a part's runs of a row `runs` meet the columns [first, last].
bool scanFieldMeets(const std::array<quint16, 4>& runs, int first, int last)
{
    return (runs[0] <= last && runs[1] >= first) || (runs[2] <= last && runs[3] >= first);
}

// Adds `count` parts of a page's pictures (at most 8), each in its tint, onto `canvas` with their top
// left at `at`, clipped to the canvas: what laying each part drawn in its colour with the painter at
// its opacity in additive light gives, within a step of rounding (strengths in 1/65,536 instead of
// 1/256), in one pass over the canvas instead of one per part. Only the columns some part's runs
// meet are visited, eight pixels at a time (a part that is clear there is left out of them), in
// lanes of 16 bits a channel where SSE2 is built in; a clear pixel adds nothing either way.
void addPictures(QImage& canvas, QPoint at, const Pages::Sheet& sheet, const Tint* tints, int count)
{
    if (count <= 0)
        return;
    const QRect area = QRect(at, sheet.pixels).intersected(canvas.rect());
    if (area.isEmpty())
        return;
    quint16 weights[8][4];
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < 4; ++c)
            weights[i][c] = quint16(std::lround(std::clamp(tints[i].channels[c], 0.0, 1.0) * 65535));
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
    __m128i lanes[8];
    for (int i = 0; i < count; ++i)
        lanes[i] = _mm_setr_epi16(short(weights[i][0]), short(weights[i][1]), short(weights[i][2]), short(weights[i][3]),
                                  short(weights[i][0]), short(weights[i][1]), short(weights[i][2]), short(weights[i][3]));
#endif
    // In the picture's columns.
    const int left = area.left() - at.x(), right = area.right() - at.x();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const int row = y - at.y();
        const quint8* in[8];
        const std::array<quint16, 4>* runs[8];
        int first = right + 1, last = left - 1;
        for (int i = 0; i < count; ++i) {
            in[i] = sheet.row(tints[i].part, row);
            runs[i] = &sheet.runsOf(tints[i].part, row);
            for (int r = 0; r < 4; r += 2) {
                if ((*runs[i])[r] > (*runs[i])[r + 1])
                    continue;
                first = std::min<int>(first, (*runs[i])[r]);
                last = std::max<int>(last, (*runs[i])[r + 1]);
            }
        }
        first = std::max(first, left);
        last = std::min(last, right);
        if (first > last)
            continue;
        // The canvas pixel under the picture's column `left`.
        auto* out = reinterpret_cast<quint8*>(reinterpret_cast<QRgb*>(canvas.scanLine(y)) + area.left());
        int x = first;
#if defined(__SSE2__)
        // A pass may run past the row's last covered column (the planes are padded with clear
        // pixels, which add nothing) but not past the canvas's edge.
        const int limit = canvas.width() - area.left() + left;
        for (; x <= last && x + 8 <= limit; x += 8) {
            __m128i s0 = zero, s1 = zero, s2 = zero, s3 = zero; // two pixels each
            bool any = false;
            for (int i = 0; i < count; ++i) {
                if (!scanFieldMeets(*runs[i], x, x + 7))
                    continue;
                any = true;
                // Eight coverages as (coverage x 256) in 16 bits, each spread over its pixel's four
                // channels: (channel x 256) x weight / 65,536 is the channel's share in 1/256 steps.
                const __m128i v = _mm_unpacklo_epi8(zero, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in[i] + x)));
                const __m128i low = _mm_unpacklo_epi16(v, v), high = _mm_unpackhi_epi16(v, v);
                const __m128i w = lanes[i];
                s0 = _mm_adds_epu16(s0, _mm_mulhi_epu16(_mm_unpacklo_epi32(low, low), w));
                s1 = _mm_adds_epu16(s1, _mm_mulhi_epu16(_mm_unpackhi_epi32(low, low), w));
                s2 = _mm_adds_epu16(s2, _mm_mulhi_epu16(_mm_unpacklo_epi32(high, high), w));
                s3 = _mm_adds_epu16(s3, _mm_mulhi_epu16(_mm_unpackhi_epi32(high, high), w));
            }
            if (!any)
                continue;
            s0 = _mm_srli_epi16(_mm_adds_epu16(s0, half), 8);
            s1 = _mm_srli_epi16(_mm_adds_epu16(s1, half), 8);
            s2 = _mm_srli_epi16(_mm_adds_epu16(s2, half), 8);
            s3 = _mm_srli_epi16(_mm_adds_epu16(s3, half), 8);
            __m128i* target = reinterpret_cast<__m128i*>(out + 4 * (x - left));
            _mm_storeu_si128(target, _mm_adds_epu8(_mm_loadu_si128(target), _mm_packus_epi16(s0, s1)));
            _mm_storeu_si128(target + 1, _mm_adds_epu8(_mm_loadu_si128(target + 1), _mm_packus_epi16(s2, s3)));
        }
#endif
        for (; x <= last; ++x) {
            for (int c = 0; c < 4; ++c) {
                unsigned sum = 0;
                for (int i = 0; i < count; ++i)
                    sum = std::min(sum + ((unsigned(in[i][x]) << 8) * weights[i][c] >> 16), 65535u);
                quint8& o = out[4 * (x - left) + c];
                o = quint8(std::min(unsigned(o) + (std::min(sum + 128, 65535u) >> 8), 255u));
            }
        }
    }
}
// Adds `picture` onto `canvas` with its top left at `at`, clipped to the canvas, each byte saturating
// as the painter's additive light does.
void addImage(QImage& canvas, QPoint at, const QImage& picture)
{
    const QRect area = QRect(at, picture.size()).intersected(canvas.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* out = reinterpret_cast<quint8*>(reinterpret_cast<QRgb*>(canvas.scanLine(y)) + area.left());
        const auto* in = reinterpret_cast<const quint8*>(reinterpret_cast<const QRgb*>(picture.constScanLine(y - at.y())) + area.left() - at.x());
        int b = 0;
        const int bytes = 4 * area.width();
#if defined(__SSE2__)
        for (; b + 16 <= bytes; b += 16) {
            __m128i* target = reinterpret_cast<__m128i*>(out + b);
            _mm_storeu_si128(target, _mm_adds_epu8(_mm_loadu_si128(target), _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + b))));
        }
#endif
        for (; b < bytes; ++b)
            out[b] = quint8(std::min(unsigned(out[b]) + in[b], 255u));
    }
}
} // namespace

void Pages::prepare(QSizeF size, qreal ratio, const DashboardLight& light)
{
    if (size == m_size && qFuzzyCompare(ratio, m_ratio) && light == m_light)
        return;
    m_size = size;
    m_ratio = ratio;
    m_light = light;
    m_sheets.clear();
    m_turned.clear();
}

QPainter& Pages::beginSoft(QSizeF size)
{
    const QSize pixels(int(std::ceil(size.width() * softScale)), int(std::ceil(size.height() * softScale)));
    if (m_soft.size() != pixels)
        m_soft = QImage(pixels, QImage::Format_RGBA64_Premultiplied);
    m_soft.fill(Qt::transparent);
    m_softPainter.begin(&m_soft);
    m_softPainter.scale(softScale, softScale);
    m_softPainter.setRenderHint(QPainter::Antialiasing);
    m_softPainter.setCompositionMode(QPainter::CompositionMode_Plus);
    return m_softPainter;
}

void Pages::laySoft(QPainter& p, QSizeF size)
{
    m_softPainter.end();
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setCompositionMode(QPainter::CompositionMode_Plus);
    p.drawImage(QRectF(QPointF(0, 0), size), m_soft);
    p.restore();
}

bool Pages::addSoftDisc(const QPainter& soft, QPointF centre, double radius, const QColor& colour)
{
    if (&soft != &m_softPainter || !m_softPainter.isActive())
        return false;
    const QTransform& t = m_softPainter.transform();
    if (t.type() > QTransform::TxScale || t.m11() != t.m22() || t.m11() <= 0)
        return false;
    addDisc(m_soft, t.map(centre), radius * t.m11(), colour);
    return true;
}

void addDisc(QImage& layer, QPointF centre, double radius, const QColor& colour)
{
    if (layer.format() != QImage::Format_RGBA64_Premultiplied || !(radius > 0))
        return;
    // The painter's steps: the first is the colour, each next one a 1,023rd less in 16.16 fixed
    // point, rounded, the last clear.
    constexpr int steps = 1024;
    const QRgba64 c = qPremultiply(colour.rgba64());
    const quint16 first[4] = {c.red(), c.green(), c.blue(), c.alpha()};
    int delta[4];
    for (int k = 0; k < 4; ++k)
        delta[k] = qRound(-double(first[k]) / (steps - 1) * 65536);
    const int left = std::max(0, int(std::floor(centre.x() - radius))), right = std::min(layer.width() - 1, int(std::ceil(centre.x() + radius)));
    const int top = std::max(0, int(std::floor(centre.y() - radius))), bottom = std::min(layer.height() - 1, int(std::ceil(centre.y() + radius)));
    const double scale = (steps - 1) / radius;
    for (int y = top; y <= bottom; ++y) {
        auto* row = reinterpret_cast<quint16*>(layer.scanLine(y));
        const double dy = y + 0.5 - centre.y(), dy2 = dy * dy;
        if (dy2 >= radius * radius)
            continue;
        // Only the row's columns inside the rim (a pixel further out takes the clear last step).
        const double half = std::sqrt(radius * radius - dy2);
        const int from = std::max(left, int(std::floor(centre.x() - half - 0.5))), to = std::min(right, int(std::ceil(centre.x() + half)));
        for (int x = from; x <= to; ++x) {
            const double dx = x + 0.5 - centre.x();
            const int step = int(std::sqrt(dx * dx + dy2) * scale + 0.5);
            if (step >= steps - 1)
                continue;
            quint16* pixel = row + 4 * x;
            for (int k = 0; k < 4; ++k) {
                const qint64 value = step == 0 ? first[k] : ((qint64(first[k]) << 16) + (1 << 15) + qint64(step) * delta[k]) >> 16;
                pixel[k] = quint16(std::min<qint64>(pixel[k] + value, 65535));
            }
        }
    }
}

QImage& Pages::scratch(QSize pixels)
{
    if (m_scratch.size() != pixels)
        m_scratch = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    m_scratch.fill(Qt::transparent);
    return m_scratch;
}

const Pages::Sheet& Pages::sheet(int tile, QSizeF tileSize)
{
    auto found = m_sheets.find(tile);
    if (found != m_sheets.end())
        return *found;
    const QSizeF outer = tileSize + QSizeF(2 * margin, 2 * margin);
    // In device pixels (ratio 1): a frame lays it pixel for pixel.
    Sheet sheet;
    sheet.pixels = QSize(int(std::ceil(outer.width() * m_ratio)), int(std::ceil(outer.height() * m_ratio)));
    const int w = sheet.pixels.width(), h = sheet.pixels.height();
    sheet.stride = w + 8;
    sheet.coverage.assign(std::size_t(partCount) * sheet.stride * h, 0);
    sheet.runs.resize(std::size_t(partCount) * h);
    QImage image(sheet.pixels, QImage::Format_ARGB32_Premultiplied);
    for (int n = 0; n < partCount; ++n) {
        const Part part = Part(n);
        image.fill(Qt::transparent);
        {
            QPainter q(&image);
            q.scale(m_ratio, m_ratio);
            q.setRenderHint(QPainter::Antialiasing);
            const QRectF rect(QPointF(margin, margin), tileSize);
            const QColor full(255, 255, 255), none(255, 255, 255, 0);
            switch (part) {
            case Part::fillFrom:
            case Part::fillTo: {
                QLinearGradient fill(rect.topLeft(), rect.bottomRight());
                fill.setStops({{0, part == Part::fillFrom ? full : none}, {1, part == Part::fillFrom ? none : full}});
                q.fillPath(scanFieldPage(rect), fill);
                break;
            }
            case Part::edge:
                q.setBrush(Qt::NoBrush);
                q.setPen(QPen(full, 0.9));
                q.drawPath(scanFieldPage(rect));
                break;
            case Part::lines:
                scanFieldLines(q, rect, full);
                break;
            }
        }
        for (int y = 0; y < h; ++y) {
            const auto* from = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            auto* to = const_cast<quint8*>(sheet.row(part, y));
            for (int x = 0; x < w; ++x)
                to[x] = quint8(qAlpha(from[x]));
            // The runs: the row's first and last covered columns, split about its widest clear
            // stretch when that is wider than a pass's eight pixels.
            int first = 0, last = w - 1;
            while (first <= last && !to[first])
                ++first;
            while (last >= first && !to[last])
                --last;
            int gapFrom = 0, gapTo = -1;
            for (int x = first; x <= last; ++x) {
                if (to[x])
                    continue;
                int end = x;
                while (end + 1 <= last && !to[end + 1])
                    ++end;
                if (end - x > gapTo - gapFrom) {
                    gapFrom = x;
                    gapTo = end;
                }
                x = end;
            }
            std::array<quint16, 4>& runs = sheet.runs[std::size_t(n) * h + y];
            runs = {quint16(65535), quint16(0), quint16(65535), quint16(0)};
            if (first > last)
                continue;
            if (gapTo - gapFrom + 1 >= 16)
                runs = {quint16(first), quint16(gapFrom - 1), quint16(gapTo + 1), quint16(last)};
            else
                runs[0] = quint16(first), runs[1] = quint16(last);
        }
    }
    return *m_sheets.insert(tile, std::move(sheet));
}

namespace {

// The light of a group confirmed `A` seconds ago around `box`: the soft parts (floor glow, flash, the
// sparks' and the badge's glows) on `soft` (the sparks' into `kept`'s layer by hand when there is
// one), the ring and the sparks' cores on `p`; additive.
void scanFieldBurst(QPainter& p, QPainter& soft, const QRectF& box, double A, int seed, const DashboardLight& l, Pages* kept)
{
    if (!(A > 0) || box.isNull())
        return;
    const auto good = [&](double x) { return scanFieldTone(l, l.good, x); };
    const auto goodHalo = [&](double x) { return scanFieldTone(l, l.goodHalo, x); };
    const QPointF c = box.center();
    const double span = std::max(box.width(), box.height());
    // Floor glow.
    {
        const double e = smooth(std::min(A / 0.9, 1.0));
        const QRectF g(c.x() - 0.95 * span, box.bottom() + 0.02 * span, 1.9 * span, 0.46 * span);
        soft.save();
        soft.translate(g.center());
        soft.scale(1, g.height() / g.width());
        scanFieldDisc(soft, {0, 0}, 0.5 * g.width(), {{0, goodHalo(0.24 * e)}, {0.5, goodHalo(0.08 * e)}, {1, goodHalo(0)}});
        soft.restore();
    }
    // Flash.
    double flash = smooth(std::min(A / 0.07, 1.0));
    if (A >= 0.07)
        flash *= std::exp(-(A - 0.07) / 0.22);
    if (flash > 0.02)
        scanFieldDisc(soft, c, 1.55 * span, {{0, scanFieldWhite(0.16 * flash)}, {0.3, good(0.3 * flash)}, {1, goodHalo(0)}});
    // Ring.
    if (A / 1.15 > 0 && A / 1.15 < 1) {
        const double b = 1 - A / 1.15;
        const double r = span * ((1 - b * b * b) * 1.25 + 0.62);
        const double i = std::pow(b, 1.7);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(goodHalo(0.1 * i), 7 * b + 2));
        p.drawEllipse(c, r, r);
        p.setPen(QPen(good(0.55 * i), 1.5 * b + 0.6));
        p.drawEllipse(c, r, r);
    }
    // Sparks.
    for (int n = 0; n < 9; ++n) {
        const qint64 v = 131 * (9 * qint64(seed) + n);
        const double life = 0.7 * unitNoise(v + 32241) + 0.9;
        const double q = A / life;
        if (!(q > 0 && q < 1))
            continue;
        const double theta = 2 * std::numbers::pi * unitNoise(v + 30287);
        const double k = 0.9 * unitNoise(v + 31264) + 0.55;
        const double distance = span * (1.3 * k * (1 - std::pow(1 - q, 3)) + 0.55);
        const QPointF at(c.x() + std::cos(theta) * distance, c.y() + std::sin(theta) * distance - 0.25 * q * q * span);
        const double w = smooth(std::min(A / 0.1, 1.0)) * std::pow(1 - q, 1.3);
        const double r = 0.9 * unitNoise(v + 33218) + 0.9;
        scanFieldDisc(soft, at, 4 * r, {{0, good(0.35 * w)}, {1, goodHalo(0)}}, kept);
        p.setPen(Qt::NoPen);
        p.setBrush(scanFieldWhite(0.85 * w));
        p.drawEllipse(at, r, r);
    }
    // The badge's glow.
    const double P = (A - 0.12) / 0.45;
    if (P > 0) {
        const double L = std::min(P, 1.0);
        const double r0 = ScanField::badgeBaseRadius(span);
        const QPointF bc(box.right() + 0.05 * r0, box.top() - 0.05 * r0);
        const double I = ScanField::badgeRadius(span, A);
        scanFieldDisc(soft, bc, 2.4 * I, {{0, good(0.42 * smooth(L))}, {0.5, goodHalo(0.1 * smooth(L))}, {1, goodHalo(0)}});
    }
}

// The badge of a group confirmed `A` seconds ago, laid over the field's light: its face and the tick
// drawn in.
void scanFieldBadge(QPainter& p, const QRectF& box, double A, const DashboardLight& l)
{
    const double P = (A - 0.12) / 0.45;
    if (!(P > 0) || box.isNull())
        return;
    const auto good = [&](double x) { return scanFieldTone(l, l.good, x); };
    const auto goodHalo = [&](double x) { return scanFieldTone(l, l.goodHalo, x); };
    const double span = std::max(box.width(), box.height());
    const double r0 = ScanField::badgeBaseRadius(span);
    const QPointF bc(box.right() + 0.05 * r0, box.top() - 0.05 * r0);
    const double I = ScanField::badgeRadius(span, A);
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setOpacity(smooth(std::min(2.2 * P, 1.0)));
    QLinearGradient face(bc - QPointF(I, I), bc + QPointF(I, I));
    face.setStops({{0, good(1)}, {1, goodHalo(1)}});
    p.setBrush(face);
    p.setPen(QPen(scanFieldWhite(0.5), 0.8));
    p.drawEllipse(bc, I, I);
    const double q = (A - 0.3) / 0.32;
    const double d = q < 0 ? 0 : 1 - std::pow(1 - clamp01(q), 3);
    if (d > 0.02) {
        QPolygonF tick{bc + QPointF(-0.4 * I, 0.04 * I), bc + QPointF(-0.11 * I, 0.33 * I), bc + QPointF(0.44 * I, -0.28 * I)};
        QPen pen(scanFieldWhite(1), std::max(0.18 * I, 1.4), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(scanFieldTrim({tick}, d));
    }
    p.restore();
}

} // namespace

void draw(QPainter& p, QSizeF size, const ScanFieldFrame& frame, const DashboardLight& l, Pages* pages)
{
    const double W = size.width(), H = size.height();
    if (W <= 20 || H <= 20)
        return;
    // The soft light goes to the kept layer whenever there is one; the pages' pictures only on a
    // palette whose tones are linear in strength.
    Pages* const kept = pages;
    if (l.solid)
        pages = nullptr;
    if (pages)
        pages->prepare(size, p.device() ? p.device()->devicePixelRatio() : 1.0, l);
    const ScanField::Layout layout = ScanField::layout(size);
    const auto lit = [&](double x) { return scanFieldTone(l, l.lit, x); };
    const auto core = [&](double x) { return scanFieldTone(l, l.core, x); };
    const auto halo = [&](double x) { return scanFieldTone(l, l.halo, x); };
    const auto goodHalo = [&](double x) { return scanFieldTone(l, l.goodHalo, x); };
    const double age = frame.age, stageAge = frame.stageAge;
    const double f = clamp01(frame.fraction);
    const double diag = std::hypot(W, H);
    const QPointF src(0.16 * W, H);
    const Stage stage = frame.stage;

    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Kept page pictures land between pixels as the pages drift.
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setCompositionMode(QPainter::CompositionMode_Plus);
    // Glows, hazes and probes: on the kept soft layer, else straight on the canvas.
    QPainter& soft = kept ? kept->beginSoft(size) : p;
    // A canvas the kept pages' pictures may be added to by hand: a plain image the painter draws on
    // unclipped (the painter writes each drawing straight into its pixels, so the two take turns).
    QImage* canvas = nullptr;
    if (pages && p.device() && p.device()->devType() == QInternal::Image && !p.hasClipping()) {
        auto* image = static_cast<QImage*>(p.device());
        if (image->format() == QImage::Format_ARGB32_Premultiplied)
            canvas = image;
    }

    // The channels of the few tones the pages are laid in, worked out once a frame.
    std::array<std::pair<const LightTone*, std::array<double, 4>>, 8> tones;
    int toneCount = 0;
    const auto channelsOf = [&](const LightTone& tone) -> const std::array<double, 4>& {
        for (int n = 0; n < toneCount; ++n)
            if (tones[n].first == &tone)
                return tones[n].second;
        const int n = std::min(toneCount, int(tones.size()) - 1);
        toneCount = n + 1;
        tones[n] = {&tone, scanFieldChannels(l.paint(tone.at(1)))};
        return tones[n].second;
    };

    const qsizetype groupCount = layout.groups.size();
    QList<double> raw(groupCount, 0), eased(groupCount, 0), seconds(groupCount, -1);
    bool anyPasses = false;
    for (qsizetype g = 0; g < groupCount; ++g) {
        const ScanField::Group& group = layout.groups[g];
        anyPasses = anyPasses || group.passes;
        if (stage != Stage::hashing || !group.passes)
            continue;
        raw[g] = (f - group.start) / std::max(group.end - group.start, 0.001);
        eased[g] = smooth(clamp01(raw[g]));
        if (f - group.end > 0) {
            if (frame.confirmations)
                seconds[g] = frame.confirmations->seconds(int(g), age, f - group.end);
            else
                seconds[g] = stageAge > 0 && f > 0.001 ? stageAge * (f - group.end) / f : (f - group.end) * 10;
        }
    }
    QList<QPointF> pos(layout.tiles.size());
    for (qsizetype i = 0; i < layout.tiles.size(); ++i) {
        const ScanField::Tile& t = layout.tiles[i];
        if (t.group >= 0 && eased[t.group] > 0) {
            const ScanField::Group& group = layout.groups[t.group];
            QPointF centroid;
            for (int m : group.members)
                centroid += layout.tiles[m].home;
            centroid /= double(group.members.size());
            const double c = t.slot - (group.members.size() - 1) / 2.0;
            const QPointF target = centroid + QPointF(8.5 * c, -4.5 * c);
            pos[i] = t.home + (target - t.home) * eased[t.group];
        } else {
            pos[i] = t.home + QPointF(1.1 * std::cos(0.9 * age + 1.3 * t.phase), 1.7 * std::sin(1.25 * age + t.phase));
        }
    }

    // Scan band.
    const double bandY = H * ScanField::bandFraction(age);
    const double bandStrength = stage == Stage::sizing ? 1 : 0.32;
    {
        const QRectF band(0, bandY - 0.17 * H, W, 0.34 * H);
        QLinearGradient g(band.topLeft(), band.bottomLeft());
        g.setStops({{0, halo(0)}, {0.5, halo(0.22 * bandStrength)}, {1, halo(0)}});
        // Clear at both ends (unless the palette is solid): no antialiased edge to draw (it split
        // every row into three spans).
        soft.save();
        soft.setRenderHint(QPainter::Antialiasing, halo(0).alpha() != 0);
        soft.fillRect(band, g);
        soft.restore();
        const QRectF line(0.03 * W, bandY - 0.75, 0.94 * W, 1.5);
        QLinearGradient h(line.topLeft(), line.topRight());
        h.setStops({{0, core(0)}, {0.5, core(0.9 * bandStrength)}, {1, core(0)}});
        p.fillPath(scanFieldRounded(line, 1), h);
    }

    // Threads.
    if (stage == Stage::sampling || (stage == Stage::hashing && anyPasses)) {
        for (qsizetype g = 0; g < groupCount; ++g) {
            const ScanField::Group& group = layout.groups[g];
            if (stage == Stage::hashing && !group.passes)
                continue;
            double trim = 0, a = 0;
            if (stage == Stage::sampling) {
                trim = smooth(clamp01((stageAge - 0.045 * g) / 0.7));
                a = group.passes ? 1 : 1 - smooth(clamp01((f - group.sampleAt) / 0.12));
            } else {
                trim = a = 1 - eased[g];
            }
            if (trim <= 0.01 || a <= 0.01 || group.members.size() < 2)
                continue;
            const double bend = 6 * std::sin(1.6 * age + double(g)) + 10;
            QList<QPolygonF> pieces;
            for (qsizetype k = 0; k + 1 < group.members.size(); ++k) {
                const QPointF A = pos[group.members[k]], B = pos[group.members[k + 1]];
                const double len = std::max(std::hypot(B.x() - A.x(), B.y() - A.y()), 1.0);
                const QPointF control = (A + B) / 2 + QPointF(-(B.y() - A.y()), B.x() - A.x()) * (bend / len);
                pieces.append(scanFieldQuad(A, control, B));
            }
            const QPainterPath path = scanFieldTrim(pieces, trim);
            // The thread's wide light is soft: on the soft layer.
            soft.setBrush(Qt::NoBrush);
            soft.setPen(QPen(lit(0.22 * a), 4, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
            soft.drawPath(path);
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(core(0.85 * a), 1.1, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
            scanFieldDashes(p, path, 3, 4, -14 * age);
        }
    }

    // Tiles.
    for (qsizetype i = 0; i < layout.tiles.size(); ++i) {
        const ScanField::Tile& t = layout.tiles[i];
        const double d = std::hypot(t.home.x() - src.x(), t.home.y() - src.y());
        const double appear = smooth(clamp01((0.95 * age - 0.95 * d / diag) / 0.34));
        if (appear <= 0.001)
            continue;
        double a = appear, k = 0.5 + 0.5 * appear, confirmed = 0, glow = 0, readTerm = 1;
        if (t.group < 0) {
            if (stage == Stage::sizing)
                readTerm = t.read < f ? 1 : 0;
            if (stage == Stage::hashing)
                continue;
            if (stage == Stage::sampling) {
                const double drop = smooth(clamp01((stageAge - t.dropDelay) / 0.75));
                a *= 1 - drop;
                k *= 1 - 0.45 * drop;
            }
            if (a <= 0.004)
                continue;
            const double off = (bandY - t.home.y()) / (0.085 * H);
            glow = bandStrength * std::exp(-off * off) * 0.9;
        } else {
            const ScanField::Group& group = layout.groups[t.group];
            if (stage == Stage::sizing) {
                glow = t.read < f ? 0.34 : 0;
            } else if (stage == Stage::sampling) {
                if (!group.passes) {
                    const double gone = smooth(clamp01((f - group.sampleAt) / 0.12));
                    a *= 1 - gone;
                    k *= 1 - 0.3 * gone;
                    glow = 1 - gone;
                } else {
                    glow = 1;
                }
            } else {
                if (!group.passes)
                    continue;
                glow = 1;
                confirmed = seconds[t.group] >= 0 ? smooth(clamp01(seconds[t.group] / 0.32)) : 0;
            }
            if (a <= 0.004)
                continue;
        }
        const double w = t.size.width() * k, h = t.size.height() * k;
        const QRectF rect(pos[i].x() - w / 2, pos[i].y() - h / 2, w, h);
        const double big = std::max(w, h);
        const double groupEase = t.group >= 0 ? eased[t.group] : 0;
        const double dim = t.group < 0 ? 1 : 1 - 0.42 * groupEase;
        if (glow > 0.02) {
            if (confirmed < 1)
                scanFieldDisc(soft, pos[i], std::max((0.95 * glow + 1) * big, 0.01),
                              {{0, halo((1 - confirmed) * 0.36 * glow * a * dim)}, {1, halo(0)}}, kept);
            if (confirmed > 0)
                scanFieldDisc(soft, pos[i], std::max((0.2 * glow + 1.05) * big, 0.01),
                              {{0, goodHalo(confirmed * 0.22 * glow * a)}, {0.55, goodHalo(confirmed * 0.07 * glow * a)},
                               {1, goodHalo(0)}});
        }
        const bool turning = t.group >= 0 && groupEase > 0;
        // A compared group's pages turn about their centres as they gather.
        const auto turn = [&] {
            const double n = layout.groups[t.group].members.size();
            p.translate(pos[i]);
            p.rotate(groupEase * 6 * (t.slot - (n - 1) / 2));
            p.translate(-pos[i]);
        };
        if (pages) {
            // The page's still pictures, each at this frame's strength: pixel for pixel at the nearest
            // device pixel while the page has its full size and stands straight, else scaled and
            // turned as the page is.
            const double k0 = w / t.size.width();
            const QRectF target(rect.x() - Pages::margin * k0, rect.y() - Pages::margin * k0,
                                (t.size.width() + 2 * Pages::margin) * k0, (t.size.height() + 2 * Pages::margin) * k0);
            const QTransform toDevice = p.deviceTransform();
            const QRectF device = toDevice.mapRect(target);
            const bool whole = !turning && std::abs(k0 - 1) < 1e-3 && toDevice.type() <= QTransform::TxScale;
            // The tile's pictures are added by hand in one pass, each in its tone: straight onto a
            // plain canvas (see `canvas` above) when laid pixel for pixel, else onto a scratch picture
            // the painter lays scaled once.
            Tint tints[8];
            int laidCount = 0;
            const auto lay = [&](Pages::Part part, const LightTone& tone, double strength) {
                const double opacity = std::clamp(tone.alpha * strength, 0.0, 1.0);
                if (opacity < 0.5 / 255)
                    return;
                tints[laidCount++] = scanFieldTint(part, channelsOf(tone), opacity);
            };
            const auto keep = [&](double x, const LightTone& P, const LightTone& Q, const LightTone& E) {
                lay(Pages::Part::fillFrom, P, x * dim * a * (0.12 * readTerm + 0.5 * glow + 0.1));
                lay(Pages::Part::fillTo, Q, x * dim * a * (0.26 * glow + 0.04));
                lay(Pages::Part::edge, E, x * a * (0.15 * readTerm + 0.6 * glow + 0.22));
                lay(Pages::Part::lines, E, x * dim * (0.4 * glow + 0.3) * a);
            };
            if (1 - confirmed > 0.003)
                keep(1 - confirmed, l.lit, l.halo, glow > 0.3 ? l.core : l.lit);
            if (confirmed > 0.003)
                keep(confirmed, l.good, l.goodHalo, l.good);
            if (laidCount == 0)
                continue;
            const Pages::Sheet& sheet = pages->sheet(int(i), t.size);
            const QPoint at(qRound(device.x()), qRound(device.y()));
            if (whole && canvas) {
                addPictures(*canvas, at, sheet, tints, laidCount);
                continue;
            }
            const auto gather = [&]() -> QImage& {
                QImage& scratch = pages->scratch(sheet.pixels);
                addPictures(scratch, QPoint(0, 0), sheet, tints, laidCount);
                return scratch;
            };
            if (whole) {
                // Device pixels: the world undoes the canvas's pixel ratio while the picture is laid.
                const QTransform world = p.worldTransform();
                p.setWorldTransform(toDevice.inverted() * world);
                p.drawImage(at, gather());
                p.setWorldTransform(world);
                continue;
            }
            if (!turning) {
                p.drawImage(target, gather());
                continue;
            }
            p.save();
            turn();
            if (!canvas) {
                p.drawImage(target, gather());
                p.restore();
                continue;
            }
            // A page laid as on the frame before is at rest: laid once more onto clear pixels and
            // kept, and while it stays so the same pixels are added by hand (the painter adds the
            // same sums at the same places). A page still turning is laid by the painter.
            Pages::Turned& laid = pages->turned(int(i));
            std::array<double, 40> key{};
            for (int n = 0; n < laidCount; ++n) {
                key[5 * n] = double(int(tints[n].part));
                std::copy(tints[n].channels.begin(), tints[n].channels.end(), key.begin() + 5 * n + 1);
            }
            const QTransform turnedDevice = p.deviceTransform();
            if (laid.device != turnedDevice || laid.target != target || laid.tintCount != laidCount || laid.tints != key) {
                laid.device = turnedDevice;
                laid.target = target;
                laid.tints = key;
                laid.tintCount = laidCount;
                laid.picture = QImage();
                p.drawImage(target, gather());
                p.restore();
                continue;
            }
            if (laid.picture.isNull()) {
                const QRect box = turnedDevice.mapRect(target).toAlignedRect().adjusted(-1, -1, 1, 1);
                laid.at = box.topLeft();
                laid.picture = QImage(box.size(), QImage::Format_ARGB32_Premultiplied);
                laid.picture.fill(Qt::transparent);
                QPainter q(&laid.picture);
                q.setRenderHints(p.renderHints());
                q.setCompositionMode(QPainter::CompositionMode_Plus);
                q.setTransform(turnedDevice * QTransform::fromTranslate(-box.x(), -box.y()));
                q.drawImage(target, gather());
            }
            p.restore();
            addImage(*canvas, laid.at, laid.picture);
            continue;
        }
        p.save();
        if (turning)
            turn();
        const QPainterPath page = scanFieldPage(rect);
        const auto share = [&](double x, const LightTone& P, const LightTone& Q, const LightTone& E) {
            QLinearGradient fill(rect.topLeft(), rect.bottomRight());
            fill.setStops({{0, scanFieldTone(l, P, x * dim * a * (0.12 * readTerm + 0.5 * glow + 0.1))},
                           {1, scanFieldTone(l, Q, x * dim * a * (0.26 * glow + 0.04))}});
            p.fillPath(page, fill);
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(scanFieldTone(l, E, x * a * (0.15 * readTerm + 0.6 * glow + 0.22)), 0.9));
            p.drawPath(page);
            scanFieldLines(p, rect, scanFieldTone(l, E, x * dim * (0.4 * glow + 0.3) * a));
        };
        if (1 - confirmed > 0.003)
            share(1 - confirmed, l.lit, l.halo, glow > 0.3 ? l.core : l.lit);
        if (confirmed > 0.003)
            share(confirmed, l.good, l.goodHalo, l.good);
        p.restore();
    }

    // Sampling probes.
    if (stage == Stage::sampling) {
        for (const ScanField::Group& group : layout.groups) {
            const double off = (f - group.sampleAt) / 0.045;
            const double pulse = std::exp(-off * off);
            if (pulse <= 0.03)
                continue;
            const double r = 9 * pulse + 7;
            for (int m : group.members) {
                const QSizeF s = layout.tiles[m].size;
                for (const QPointF probe : {pos[m] + QPointF(-0.5 * s.width(), -0.38 * s.height()),
                                            pos[m] + QPointF(0.5 * s.width(), 0.38 * s.height())})
                    scanFieldDisc(soft, probe, r, {{0, core(0.95 * pulse)}, {1, halo(0)}}, kept);
            }
        }
    }

    // Compare beams and bursts; the confirmed groups' badges come over the light, at the end.
    QList<std::pair<QRectF, double>> badges;
    if (stage == Stage::hashing) {
        for (qsizetype g = 0; g < groupCount; ++g) {
            const ScanField::Group& group = layout.groups[g];
            if (!group.passes)
                continue;
            double minX = 0, maxX = 0, minY = 0, maxY = 0, T = 24;
            QRectF box;
            if (!group.members.isEmpty()) {
                minX = minY = std::numeric_limits<double>::max();
                maxX = maxY = std::numeric_limits<double>::lowest();
                T = 0;
                for (int m : group.members) {
                    minX = std::min(minX, pos[m].x());
                    maxX = std::max(maxX, pos[m].x());
                    minY = std::min(minY, pos[m].y());
                    maxY = std::max(maxY, pos[m].y());
                    const QSizeF s = layout.tiles[m].size;
                    T = std::max(T, s.height());
                    box = box.united(QRectF(pos[m].x() - s.width() / 2, pos[m].y() - s.height() / 2, s.width(), s.height()));
                }
            }
            const double top = minY - 0.7 * T, bottom = maxY + 0.7 * T;
            const double fade = seconds[g] >= 0 ? smooth(clamp01(4 * seconds[g])) : 0;
            if (eased[g] > 0.6 && raw[g] > 0 && fade < 1) {
                const double x = minX - 0.5 * T + std::min(raw[g], 1.0) * (maxX - minX + T);
                const double b = smooth(std::min(raw[g] / 0.14, 1.0)) * (1 - fade);
                soft.save();
                soft.translate(x, (top + bottom) / 2);
                soft.scale(0.42, 1);
                scanFieldDisc(soft, {0, 0}, std::max(0.575 * (bottom - top), 0.01), {{0, goodHalo(0.42 * b)}, {1, goodHalo(0)}});
                soft.restore();
                const QRectF line(x - 0.75, top, 1.5, bottom - top);
                QLinearGradient v(line.topLeft(), line.bottomLeft());
                v.setStops({{0, core(0)}, {0.3, core(0.95 * b)}, {0.7, core(0.95 * b)}, {1, core(0)}});
                p.fillPath(scanFieldRounded(line, 0.75), v);
            }
            if (seconds[g] >= 0) {
                scanFieldBurst(p, soft, box, seconds[g], int(g), l, kept);
                badges.append({box, seconds[g]});
            }
        }
    }

    // Dust motes.
    p.setPen(Qt::NoPen);
    for (int j = 0; j < 34; ++j) {
        const qint64 e = 23448 + 131 * j;
        const double speed = 12 * unitNoise(e - 2931) + 7;
        const double x = W * unitNoise(e - 3908) + 9 * std::sin(0.35 * age + j);
        const double y = H - std::fmod(1.1 * H * unitNoise(e - 1954) + age * speed, 1.1 * H);
        const double r = 1.5 * unitNoise(e) + 0.7;
        const double twinkle = 0.65 * std::abs(std::sin(age * (unitNoise(e - 977) + 0.6) + j)) + 0.35;
        p.setBrush(core(0.42 * twinkle));
        p.drawEllipse(QPointF(x, y), r, r);
    }

    // Birth ripple.
    const double t = 0.95 * age;
    if (t < 1.5) {
        const double r = std::abs(0.95 * t * diag);
        const double fade = std::max(1 - t / 1.45, 0.0);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(core(0.75 * fade), 2));
        p.drawEllipse(src, r, r);
        p.setPen(QPen(halo(0.4 * fade), 10));
        p.drawEllipse(src, 0.97 * r, 0.97 * r);
    }
    if (kept)
        kept->laySoft(p, size);
    for (const auto& [box, seconds] : badges)
        scanFieldBadge(p, box, seconds, l);
    p.restore();
}

} // namespace qm::ScanFieldPainter
