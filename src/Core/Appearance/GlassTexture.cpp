/*
 * Builds a grain of translucent white and black specks. bytes() computes the pixels, make() turns
 * them into an image that owns its memory, or a single transparent pixel if the copy fails, and
 * cached() runs make() once for the whole process.
 */
#include "Core/Appearance/GlassTexture.h"

#include <algorithm>
#include <cmath>

namespace qm {

QByteArray GlassTexture::bytes()
{
    QByteArray out(64 * 64 * 4, '\0');
    quint64 x = 0x9E3779B97F4A7C15ull;
    auto step = [&x] {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return x;
    };
    for (int i = 0; i < 64 * 64; ++i) {
        const quint64 c = step();
        const quint64 b = step();
        // The sum of two even draws less 1 lies from -1 to just under 1 and falls mostly near 0,
        // so faint specks outnumber strong ones.
        const double n = double(c % 10000) / 10000.0 + double(b % 10000) / 10000.0 - 1.0;
        const auto m = static_cast<uchar>(std::min(std::abs(n) * 255.0, 255.0));
        uchar* px = reinterpret_cast<uchar*>(out.data()) + i * 4;
        if (n > 0) {
            // The sign picks white or black, the size the opacity: 0.5 gives 127 in all four
            // bytes, -0.5 gives black at alpha 127.
            px[0] = px[1] = px[2] = px[3] = m;
        } else {
            px[3] = m;
        }
    }
    return out;
}

QImage GlassTexture::make()
{
    const QByteArray data = bytes();
    QImage image(reinterpret_cast<const uchar*>(data.constData()), 64, 64, 256, QImage::Format_RGBA8888_Premultiplied);
    QImage owned = image.copy(); // detach from the buffer
    if (owned.isNull()) {
        QImage empty(1, 1, QImage::Format_RGBA8888_Premultiplied);
        empty.fill(Qt::transparent);
        return empty;
    }
    owned.setDevicePixelRatio(2.0);
    return owned;
}

const QImage& GlassTexture::cached()
{
    static const QImage grain = make();
    return grain;
}

} // namespace qm
