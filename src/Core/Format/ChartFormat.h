#pragma once

// The chart texts built on ByteFormat: shares as percentages, signed byte changes, growth rates and
// the byte labels of a chart's value axis (one unit and one precision for a whole tick set). Pure
// functions of their input, the size units and the locale; any thread. The axis labels are cached
// process-wide (at most 129 tick sets, emptied whole) behind a mutex that is never held while labels
// are computed. Input outside the sensible range never fails: a magnitude beyond 64 bits saturates
// and a non-finite number reads as an em dash.

#include "Core/Settings/SettingEnums.h"

#include <QList>
#include <QString>

namespace qm {

struct ChartFormat {
    // 0.1234 -> "12.3%" (one fraction digit, the locale's separators).
    static QString percent(double fraction);
    // 0.1234 -> "12%".
    static QString wholePercent(double fraction);
    // "+1.2 GB", "−340 MB" (U+2212), the zero text without a sign.
    static QString signedBytes(qint64 bytes);
    // "+1.2 GB / day" or, seven times the amount, "/ week"; rounded half away from zero.
    static QString rate(double bytesPerDay, bool perWeek);
    // One label per tick, all in one unit with one precision. Empty in, empty out (cache untouched).
    static QList<QString> axisBytes(const QList<double>& values);
    static QList<QString> computeAxisBytes(const QList<double>& values, SizeUnits units);

    static constexpr int axisCacheLimit = 128;
    static int axisCacheSize(); // tests
    static void clearAxisCache(); // tests
};

} // namespace qm
