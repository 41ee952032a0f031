#pragma once

// One sRGB colour as three doubles in 0...1, the value the glass system and the colour fields compute
// with, with its HSB form and mixing. Making one from a drawing colour is cached process-wide (at
// most 257 entries, emptied whole; the key is the full colour, compared exactly) behind a mutex, so
// any thread may convert. A colour with no sRGB form (an invalid QColor) gives none.

#include <QColor>
#include <QtGlobal>

#include <optional>

namespace qm {

struct GlassRGB {
    double red = 0, green = 0, blue = 0;

    struct HSB {
        double hue = 0, saturation = 0, brightness = 0;
    };

    static std::optional<GlassRGB> from(const QColor& colour);
    static GlassRGB fromHex(quint32 hex);
    static GlassRGB fromHSB(double hue, double saturation, double brightness);

    HSB hsb() const;
    GlassRGB mixed(const GlassRGB& other, double amount) const;
    QColor color(double alpha = 1.0) const;
    bool operator==(const GlassRGB& o) const
    {
        return red == o.red && green == o.green && blue == o.blue; // -0 == 0
    }

    static constexpr int cacheLimit = 256;
    static int cacheSize(); // tests
};

} // namespace qm
