/*
 * Chart numbers pass through three routes here: fractions go to percentText, byte changes and
 * rates go through signedBytes to ByteFormat, and axis ticks are labelled as a set. For an axis,
 * axisBytes looks up the ticks and size units in a shared cache and calls computeAxisBytes on a
 * miss. The cache mutex guards each access to the map but is released during the computation.
 */
#include "Core/Format/ChartFormat.h"

#include "Core/Format/ByteFormat.h"

#include <QCoreApplication>
#include <QHash>
#include <QLocale>
#include <QMutex>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace qm {

namespace {

const QString& dash()
{
    static const QString text(QChar(0x2014));
    return text;
}

QString percentText(double fraction, int digits)
{
    if (!std::isfinite(fraction))
        return dash();
    const QLocale locale;
    double value = fraction * 100.0;
    // -0.0 compares equal to 0.0, so this assignment replaces a negative zero with a positive one.
    if (value == 0.0)
        value = 0.0; // no "-0%"
    return locale.toString(value, 'f', digits) + locale.percent();
}

// A double hashed by value: -0 like 0.
size_t hashDouble(double v, size_t seed)
{
    // AxisKey's == treats -0 and 0 as equal, so their differing bits must not reach the hash, or a
    // lookup could miss a stored entry.
    if (v == 0.0)
        v = 0.0;
    quint64 bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return ::qHash(bits, seed);
}

struct AxisKey {
    QList<double> values;
    SizeUnits units = SizeUnits::decimal;
    bool operator==(const AxisKey& o) const { return units == o.units && values == o.values; }
};

size_t qHash(const AxisKey& key, size_t seed = 0)
{
    size_t h = ::qHash(key.values.size(), seed);
    for (double v : key.values)
        h = hashDouble(v, h);
    return ::qHash(key.units == SizeUnits::binary ? QStringLiteral("binary") : QStringLiteral("decimal"), h);
}

struct AxisCache {
    QMutex lock;
    QHash<AxisKey, QList<QString>> labels;
};

// The function-local static is built on first use, and the language makes that safe when several
// threads arrive together.
AxisCache& axisCache()
{
    static AxisCache cache;
    return cache;
}

bool nearWhole(double v) { return std::fabs(v - std::round(v)) < 0.001; }

// 0, 1 or 2 fraction digits that write every value exactly at unit size u, or none.
std::optional<int> decimalsFor(const QList<double>& values, double u)
{
    // The fewest digits win. For 0, 500,000 and 1,500,000 at u = 1,000,000, zero digits fail on
    // 0.5, while one digit gives 0, 5 and 15, all whole, so the result is 1.
    for (int digits = 0; digits <= 2; ++digits) {
        const double scale = std::pow(10.0, digits);
        bool all = true;
        for (double v : values) {
            if (!nearWhole(v / u * scale)) {
                all = false;
                break;
            }
        }
        if (all)
            return digits;
    }
    return std::nullopt;
}

} // namespace

QString ChartFormat::percent(double fraction) { return percentText(fraction, 1); }

QString ChartFormat::wholePercent(double fraction) { return percentText(fraction, 0); }

QString ChartFormat::signedBytes(qint64 bytes)
{
    // Zero returns early so that it carries neither sign.
    if (bytes == 0)
        return ByteFormat::string(0);
    // The magnitude as unsigned: the smallest Int64 has none of its own.
    const quint64 magnitude = bytes < 0 ? quint64(0) - quint64(bytes) : quint64(bytes);
    const qint64 shown = magnitude > quint64(std::numeric_limits<qint64>::max())
                             ? std::numeric_limits<qint64>::max()
                             : qint64(magnitude);
    // ByteFormat receives a non-negative number, so the sign added here is the only one.
    return (bytes > 0 ? QStringLiteral("+") : QString(QChar(0x2212))) + ByteFormat::string(shown);
}

QString ChartFormat::rate(double bytesPerDay, bool perWeek)
{
    // The weekly factor comes before the rounding: 0.4 bytes a day is 2.8 a week and shows as 3,
    // where rounding first would give 0.
    const double amount = perWeek ? bytesPerDay * 7.0 : bytesPerDay;
    QString signedAmount;
    if (!std::isfinite(amount)) {
        signedAmount = dash();
    } else {
        const double whole = std::round(amount); // halves away from zero
        // 2^63 is exact as a double; anything at or past it saturates.
        constexpr double limit = 9223372036854775808.0;
        // Converting a double outside the range of qint64 is undefined behaviour, so the bounds
        // are tested before the cast.
        const qint64 bytes = whole >= limit ? std::numeric_limits<qint64>::max()
                             : whole <= -limit ? std::numeric_limits<qint64>::min()
                                               : qint64(whole);
        signedAmount = signedBytes(bytes);
    }
    return perWeek ? QCoreApplication::translate("ChartFormat", "%1 / week").arg(signedAmount)
                   : QCoreApplication::translate("ChartFormat", "%1 / day").arg(signedAmount);
}

QList<QString> ChartFormat::computeAxisBytes(const QList<double>& values, SizeUnits units)
{
    static constexpr std::array<const char*, 6> names{"B", "KB", "MB", "GB", "TB", "PB"};
    const double base = units == SizeUnits::binary ? 1024.0 : 1000.0;
    double m = 0;
    for (double v : values)
        if (std::isfinite(v))
            m = std::max(m, std::fabs(v));

    int index = 0;
    int digits = 0;
    // When the largest finite magnitude is below one kilobyte, index and digits stay 0 and the
    // labels are whole bytes.
    if (m >= base) {
        int p = 5;
        // Finds the largest unit that does not exceed m; p stays 5 (PB) when m reaches base to the
        // fifth power.
        for (int k = 2; k <= 5; ++k) {
            if (m < std::pow(base, k)) {
                p = k - 1;
                break;
            }
        }
        index = p;
        // Two digits in unit p are the fallback when no unit writes every tick exactly.
        digits = 2;
        // Smaller units are tried when the large one would lose digits. For 0 and 1,234,000 in
        // decimal units, MB would need three digits, so the loop moves to KB, where 1234 is whole
        // with none.
        for (int q = p; q >= 1; --q) {
            if (const auto d = decimalsFor(values, std::pow(base, q))) {
                index = q;
                digits = *d;
                break;
            }
        }
    }
    const double unit = std::pow(base, index);
    const QLocale locale;
    QList<QString> out;
    out.reserve(values.size());
    for (double v : values) {
        if (!std::isfinite(v)) {
            out.append(dash());
            continue;
        }
        double shown = v / unit;
        if (shown == 0.0)
            shown = 0.0;
        out.append(locale.toString(shown, 'f', digits) + QLatin1Char(' ') + QLatin1String(names[size_t(index)]));
    }
    return out;
}

QList<QString> ChartFormat::axisBytes(const QList<double>& values)
{
    if (values.isEmpty())
        return {};
    // The units are read once and kept in the key, so the labels computed below match the key they
    // are stored under even if the setting changes meanwhile.
    AxisKey key{values, currentSizeUnits()};
    AxisCache& cache = axisCache();
    {
        // The lock ends with this block. Two threads may then miss on the same key and both
        // compute it; the later insert replaces the earlier one with equal labels.
        QMutexLocker locker(&cache.lock);
        const auto it = cache.labels.constFind(key);
        if (it != cache.labels.constEnd())
            return *it;
    }
    QList<QString> labels = computeAxisBytes(values, key.units);
    QMutexLocker locker(&cache.lock);
    // The size is tested before the insert, so 128 entries can grow to 129, and the next insert
    // then empties the map first.
    if (cache.labels.size() > axisCacheLimit)
        cache.labels.clear();
    cache.labels.insert(std::move(key), labels);
    return labels;
}

int ChartFormat::axisCacheSize()
{
    QMutexLocker locker(&axisCache().lock);
    return int(axisCache().labels.size());
}

void ChartFormat::clearAxisCache()
{
    QMutexLocker locker(&axisCache().lock);
    axisCache().labels.clear();
}

} // namespace qm
