/*
 * Byte counts become text by repeated division by the unit base until the value fits a unit, then
 * by rounding and trimming in the current locale. The shorter overloads settle the unit system or
 * the zero wording and pass on to the one that does the arithmetic.
 */
#include "Core/Format/ByteFormat.h"

#include "Core/Format/CountText.h"
#include "Models/FileItem.h"

#include <QCoreApplication>
#include <QLocale>

#include <array>
#include <cmath>

namespace qm {

QString ByteFormat::string(qint64 bytes)
{
    return string(bytes, currentSizeUnits());
}

QString ByteFormat::string(qint64 bytes, SizeUnits units, Zero zero)
{
    if (bytes == 0 && zero == Zero::words)
        return QCoreApplication::translate("ByteFormat", "Zero bytes");
    return string(bytes, units);
}

QString ByteFormat::string(qint64 bytes, SizeUnits units)
{
    const QLocale locale;
    const double base = units == SizeUnits::binary ? 1024.0 : 1000.0;
    // The smallest qint64 has no positive counterpart, so llabs would overflow on it. The clamped
    // value is one too small, which does not matter because it is only compared with `base`.
    const qint64 magnitude = bytes == std::numeric_limits<qint64>::min() ? std::numeric_limits<qint64>::max()
                                                                          : std::llabs(bytes);
    if (double(magnitude) < base) {
        //: byte counts below one kilobyte
        return bytes == 1 ? QCoreApplication::translate("ByteFormat", "1 byte")
                          : QCoreApplication::translate("ByteFormat", "%1 bytes").arg(locale.toString(bytes));
    }
    // Kilobytes whole, megabytes with one digit, larger units with two; trailing zeros dropped.
    static constexpr std::array<const char*, 5> names{"KB", "MB", "GB", "TB", "PB"};
    static constexpr std::array<int, 5> digits{0, 1, 2, 2, 2};
    // Dividing `bytes` rather than `magnitude` keeps the sign. 1,500,000 decimal bytes become
    // 1500, then 1.5 with unit 1, giving "1.5 MB".
    double value = double(bytes) / base;
    size_t unit = 0;
    while (unit + 1 < names.size() && std::fabs(value) >= base) {
        value /= base;
        ++unit;
    }
    // Rounding may carry into the next unit (999.96 KB is "1 MB").
    const double scale = std::pow(10.0, digits[unit]);
    if (std::round(std::fabs(value) * scale) / scale >= base && unit + 1 < names.size()) {
        value /= base;
        ++unit;
    }
    QString number = locale.toString(value, 'f', digits[unit]);
    // Only fraction zeros may go: without this test "100 KB" would shrink to "1 KB".
    if (digits[unit] > 0) {
        const QString point = locale.decimalPoint();
        const qsizetype at = number.lastIndexOf(point);
        if (at >= 0) {
            while (number.endsWith(locale.zeroDigit()))
                number.chop(1);
            if (number.endsWith(point))
                number.chop(point.size());
        }
    }
    return number + QLatin1Char(' ') + QLatin1String(names[unit]);
}

QString itemCountText(qint64 count)
{
    return countText(count, QCoreApplication::translate("FileItem", "%n item"),
                     QCoreApplication::translate("FileItem", "%n items"));
}

QString sizeLabel(const FileItem& item)
{
    static const QString dash(QChar(0x2014));
    if (!item.isDirectory)
        return item.size > 0 ? ByteFormat::string(item.size) : dash;
    // A missing count gives the dash, while a present count of 0 gives "0 items".
    if (!item.childCount)
        return dash;
    return itemCountText(*item.childCount);
}

} // namespace qm
