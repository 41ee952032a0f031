/*
 * Maps a file kind to a fixed colour and symbol name through two switches, each falling back to
 * the look of FileKind::other.
 */
#include "Theme/KindStyle.h"

namespace qm {

quint32 KindStyle::hex(FileKind kind)
{
    // No default label, so a compiler that warns about unhandled enumerators can point out a kind
    // added later.
    switch (kind) {
    case FileKind::folder: return 0x8E8E93;
    case FileKind::audio: return 0xFF453A;
    case FileKind::video: return 0x5E9BFF;
    case FileKind::image: return 0xFFB340;
    case FileKind::document: return 0xE0E0E0;
    case FileKind::archive: return 0xC792EA;
    case FileKind::code: return 0x4FD1C5;
    case FileKind::other: return 0x9A9A9A;
    }
    // Reached for a value outside the enumerators, such as one cast from a number; the function
    // must still return something.
    return 0x9A9A9A;
}

QString KindStyle::symbol(FileKind kind)
{
    switch (kind) {
    case FileKind::folder: return QStringLiteral("folder.fill");
    case FileKind::audio: return QStringLiteral("waveform");
    case FileKind::video: return QStringLiteral("film.fill");
    case FileKind::image: return QStringLiteral("photo.fill");
    case FileKind::document: return QStringLiteral("doc.text.fill");
    case FileKind::archive: return QStringLiteral("shippingbox.fill");
    case FileKind::code: return QStringLiteral("chevron.left.forwardslash.chevron.right");
    case FileKind::other: return QStringLiteral("doc.fill");
    }
    return QStringLiteral("doc.fill");
}

} // namespace qm
