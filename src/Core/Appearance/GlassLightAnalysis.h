#pragma once

// The dominant light of a picture: the picture is drawn into 4 x 4 pixels and the pixels are
// averaged with weights that favour opaque, saturated and bright ones; a mostly transparent, grey or
// dark picture gives none. Readings are cached per picture (QImage::cacheKey, which names one
// picture's data, compared whole) up to 512 entries, emptied whole. Main thread.

#include "Core/Appearance/GlassRGB.h"

#include <QImage>

#include <optional>

namespace qm {

struct GlassLightAnalysis {
    struct Light {
        GlassRGB colour;
        double intensity = 0; // 0.16...1
        bool operator==(const Light&) const = default;
    };

    static std::optional<Light> dominant(const QImage& picture);
    static std::optional<Light> analyse(const QImage& picture);
    // The pixel pass over premultiplied RGBA bytes.
    static std::optional<Light> summarise(const uchar* rgba, int count);

    static constexpr int cacheLimit = 511;
    static int cacheSize(); // tests
};

} // namespace qm
