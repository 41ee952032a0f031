#pragma once

#include "Core/Settings/SettingEnums.h"

#include <QList>
#include <QString>

#include <optional>

namespace qm {

struct DashboardSnapshot;

// One fact of the top bar's ticker and the list of them a dashboard snapshot gives: files in the
// index, used and free space, the four largest kinds with their recent change, what the last week
// wrote, the fastest-growing folder of 30 days, the largest file, the freeable space and the Trash.
// Pure: the snapshot, the byte units and the locale decide it. Any thread.
struct TickerQuote {
    enum class Move { up, down, flat };
    enum class Tone { good, bad, quiet };

    QString symbol;                 // the label, upper case
    QString value;
    std::optional<QString> change;
    Move move = Move::flat;
    std::optional<Tone> tone;
    std::optional<QString> period;  // upper case; shown only with `change`

    bool operator==(const TickerQuote&) const = default;

    static QList<TickerQuote> all(const DashboardSnapshot& snapshot, SizeUnits units);
    // 0.824 -> "82%" in the locale's way.
    static QString percent(double fraction);
    // 0.053 -> "+5.3%", 0 -> "+0.0%", negatives with the minus sign U+2212.
    static QString signedPercent(double fraction);
};

} // namespace qm
