#pragma once

// What the property-list writer and reader share: the format's markers, sizes and byte helpers.
// Internal to Platform; header-only so both halves inline them.

#include "Platform/PropertyList.h"

#include <QDateTime>
#include <QStringView>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qm::plist {

// Object markers of the format (high nibble, low nibble = size or count).
enum : std::uint8_t {
    MarkerFalse = 0x08,
    MarkerTrue = 0x09,
    MarkerInt = 0x10,
    MarkerReal = 0x20,
    MarkerDate = 0x33,
    MarkerData = 0x40,
    MarkerAscii = 0x50,
    MarkerUtf16 = 0x60,
    MarkerArray = 0xA0,
    MarkerDict = 0xD0,
};

constexpr int trailerSize = 32;
constexpr int headerSize = 8;

inline void appendBigEndian(QByteArray& out, std::uint64_t value, int bytes)
{
    char buf[8];
    for (int i = bytes - 1; i >= 0; --i) {
        buf[i] = char(value & 0xFF);
        value >>= 8;
    }
    out.append(buf, bytes);
}

inline std::uint64_t readBigEndian(const std::uint8_t* p, int bytes)
{
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | p[i];
    return v;
}

inline int bytesForUnsigned(std::uint64_t value)
{
    if (value <= 0xFF) return 1;
    if (value <= 0xFFFF) return 2;
    if (value <= 0xFFFFFFFFull) return 4;
    return 8;
}

inline int log2Size(int bytes)
{
    return bytes == 1 ? 0 : bytes == 2 ? 1 : bytes == 4 ? 2 : 3;
}

// A marker with its count: counts of 15 and more follow as an integer object.
inline void appendMarker(QByteArray& out, std::uint8_t kind, std::uint64_t count)
{
    if (count < 15) {
        out.append(char(kind | std::uint8_t(count)));
        return;
    }
    out.append(char(kind | 0x0F));
    const int bytes = bytesForUnsigned(count);
    out.append(char(MarkerInt | log2Size(bytes)));
    appendBigEndian(out, count, bytes);
}

// QByteArray grows by exactly what an append needs; the writer appends millions of small objects,
// so it reserves geometrically itself.
inline void ensureRoom(QByteArray& out, qsizetype extra)
{
    const qsizetype need = out.size() + extra;
    if (need > out.capacity())
        out.reserve(std::max(need, out.capacity() * 2));
}

inline int markerSize(std::uint64_t count)
{
    return count < 15 ? 1 : 2 + bytesForUnsigned(count);
}

inline std::uint64_t hashBytes(const char* p, qsizetype n)
{
    // FNV-1a, 64 bit: fast enough for short keys and strings and well spread.
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (qsizetype i = 0; i < n; ++i) {
        h ^= std::uint8_t(p[i]);
        h *= 0x100000001b3ull;
    }
    return h;
}

inline bool isAscii(QStringView s)
{
    for (QChar c : s)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

inline QDateTime referenceToDateTime(double seconds)
{
    const double ms = std::round(seconds * 1000.0);
    // Beyond what QDateTime can represent: clamp instead of wrapping.
    constexpr double limit = 8.0e15;
    const double clamped = std::clamp(ms, -limit, limit);
    return QDateTime::fromMSecsSinceEpoch(qint64(clamped) + qint64(PropertyList::unixToReferenceOffset) * 1000,
                                          Qt::UTC);
}


} // namespace qm::plist
