#pragma once

#include "Core/Settings/SettingEnums.h"

#include <QString>

namespace qm {

struct FileItem;

// Byte counts as text in the unit system the user chose. Carries no state: every value is equal.
// The one byte formatter of the program; the chart texts (ChartFormat) build on it. Any thread.
struct ByteFormat {
    // How a count of zero reads: "0 bytes" (charts, sizes beside other sizes) or "Zero bytes"
    // (a sentence or a lone figure).
    enum class Zero { digits, words };

    // Text of `bytes` under the process-wide size units, read at every call.
    static QString string(qint64 bytes);
    // Text of `bytes` under the given units: decimal (1 KB = 1,000 bytes) or binary (1 KB = 1,024).
    static QString string(qint64 bytes, SizeUnits units);
    static QString string(qint64 bytes, SizeUnits units, Zero zero);

    bool operator==(const ByteFormat&) const = default;
};

// "1 item", "12 items", "0 items": the count of a folder's entries as the list and its size column say it.
QString itemCountText(qint64 count);

// The size column of a record: the byte text of a file or package when it has a size, the item
// count of a counted folder, otherwise an em dash.
QString sizeLabel(const FileItem& item);

} // namespace qm
