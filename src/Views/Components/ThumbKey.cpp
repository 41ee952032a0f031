/*
 * Builds a picture's key: the path, the modification time in seconds and the size joined by bars,
 * plus the side as a whole number.
 */
#include "ThumbSource.h"

#include <charconv>
#include <cmath>

namespace qm {

namespace {

constexpr qint64 kReferenceMsecs = 978307200000; // 2001-01-01T00:00:00Z

} // namespace

QString ThumbKey::number(double value)
{
    char buffer[64];
    const double magnitude = std::fabs(value);
    // Plain decimals across the range a modification time spans; exponents only at the far ends.
    const bool plain = magnitude == 0 || (magnitude >= 1e-4 && magnitude < 1e16);
    const auto [end, error] = plain ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed)
                                    : std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc())
        return QStringLiteral("0.0");
    QString text = QString::fromLatin1(buffer, int(end - buffer));
    // Keeps a decimal point in whole numbers: 12 becomes "12.0", while 1.5 stays "1.5".
    if (plain && !text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

QString ThumbKey::contentOf(const QString& path, const QDateTime& modified, qint64 size)
{
    // Counted from the start of 2001 with milliseconds as the fraction: 1500 ms after it gives
    // 1.5.
    const double seconds = double(modified.toMSecsSinceEpoch() - kReferenceMsecs) / 1000.0;
    return path + QLatin1Char('|') + number(seconds) + QLatin1Char('|') + QString::number(size);
}

ThumbKey ThumbKey::of(const FileItem& item, double side)
{
    // The side is cut, not rounded, so 63.9 and 63 share one key.
    return {contentOf(item.path, item.modified, item.size), int(side)};
}

} // namespace qm
