/*
 * Turns probed media facts into short display text, reads a tempo from tag text, and hashes the
 * whole record. Missing or unusable values become an empty optional or a placeholder, so callers
 * need no range checks of their own. The functions keep no state between calls.
 */
#include "Models/MediaInfo.h"

#include <QHashFunctions>
#include <QStringList>

#include <cmath>

namespace qm {

QString MediaInfo::time(double seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0)
        return QStringLiteral("--:--");
    constexpr double cap = 1'295'996'400.0; // 359,999 hours
    // Rounding comes before the split, so 3599.6 becomes 3600 and shows as "1:00:00", not "59:60".
    // The cap keeps the cast within qint64's range for huge durations.
    const qint64 whole = static_cast<qint64>(std::min(std::round(seconds), cap));
    const qint64 h = whole / 3600;
    const qint64 m = (whole % 3600) / 60;
    const qint64 s = whole % 60;
    if (whole < 3600)
        return QString::asprintf("%lld:%02lld", m, s);
    return QString::asprintf("%lld:%02lld:%02lld", h, m, s);
}

std::optional<double> MediaInfo::parseBPM(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value <= 0 || value >= 1000)
        return std::nullopt;
    return value;
}

std::optional<QString> MediaInfo::bpmLabel() const
{
    // The field can be set without parseBPM(), so its range is checked again.
    if (!bpm || !std::isfinite(*bpm) || *bpm <= 0 || *bpm >= 1000)
        return std::nullopt;
    return QString::asprintf("%.0f", *bpm);
}

std::optional<QString> MediaInfo::resolutionLabel() const
{
    if (!pixelWidth || !pixelHeight || *pixelWidth <= 0 || *pixelHeight <= 0)
        return std::nullopt;
    return QString::number(*pixelWidth) + QStringLiteral(" \u00D7 ") + QString::number(*pixelHeight);
}

QString MediaInfo::subtitleLine() const
{
    QStringList parts;
    if (artist && !artist->isEmpty())
        parts << *artist;
    if (album && !album->isEmpty())
        parts << *album;
    if (parts.isEmpty()) {
        if (auto resolution = resolutionLabel())
            parts << *resolution;
    }
    return parts.join(QStringLiteral(" \u2022 "));
}

namespace {
template <typename T>
size_t mix(size_t seed, const std::optional<T>& v)
{
    // Mixing in presence first separates an empty optional from one holding 0 or an empty string.
    seed = qHashMulti(seed, v.has_value());
    return v ? qHashMulti(seed, *v) : seed;
}
} // namespace

size_t qHash(const MediaInfo& i, size_t seed)
{
    // Covers the same fields as the defaulted operator==; each result seeds the next step, so
    // order matters.
    seed = qHashMulti(seed, i.duration);
    seed = mix(seed, i.bpm);
    seed = qHashMulti(seed, i.bpmIsEstimated, i.bpmAnalysed);
    seed = mix(seed, i.title);
    seed = mix(seed, i.artist);
    seed = mix(seed, i.album);
    seed = mix(seed, i.genre);
    seed = mix(seed, i.year);
    seed = mix(seed, i.sampleRate);
    seed = mix(seed, i.channels);
    seed = mix(seed, i.bitRate);
    seed = mix(seed, i.codec);
    seed = mix(seed, i.pixelWidth);
    seed = mix(seed, i.pixelHeight);
    return mix(seed, i.frameRate);
}

} // namespace qm
