#pragma once

// The fine grain of drawn glass: a 64 x 64 premultiplied RGBA image from a xorshift generator with a
// fixed seed, so every build is byte-for-byte the same; shown at scale 2 (32 x 32 points) and tiled.
// Made once and kept (cached() is safe from any thread). The dashboard's grain reuses it.

#include <QByteArray>
#include <QImage>

namespace qm {

struct GlassTexture {
    static QByteArray bytes();    // the 16,384 bytes, rows top to bottom, R G B A
    static QImage make();
    static const QImage& cached();
};

} // namespace qm
