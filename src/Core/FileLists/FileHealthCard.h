#pragma once

// The "Worth a look" card's figures, without a window: each health plate's big number ("Unknown",
// "≥ 12,345" for a partial count), its small line, what pressing it does (a list, the Trash, the
// help about folders that could not be read, or nothing), which plates the grid is offered, the
// height flags of a plate, the quiet state and the one-line summary.
//
// Pure functions; any thread. Nothing fails: a plate without a stat reads "Unknown".

#include "Core/Dashboard/HealthFigures.h"
#include "Core/Dashboard/Insights.h"
#include "Core/DashboardGrid/TileVariant.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace qm {

namespace FileHealthCard {

// What a press on a plate does.
enum class Press { explainAccess, nothing, showTrash, openList };

ListTarget target(HealthReading reading);
QString symbol(HealthReading reading);
// The count with the locale's grouping, "≥ " before a partial one, "Unknown" without a stat.
QString value(const HealthPlate& plate);
// The small line: "Could not be read" for a plate that needs access; the byte text ("At least "
// before a partial one); nothing for no bytes.
std::optional<QString> detail(const HealthPlate& plate, const std::function<QString(qint64)>& format);
Press press(const HealthPlate& plate);
// Whether the pointer lights a plate: not one that counted nothing.
bool lights(const HealthPlate& plate);
// Every plate counted nothing, or has no stat (no plates at all too).
bool isQuiet(const QList<HealthPlate>& plates);
// How many plates the grid is offered: four in a medium tile of more than three plates, else all.
int offered(TileVariant variant, int plates);

struct Flags {
    bool detailed = false;   // the value drops to the plate's foot; three label lines
    bool foot = false;       // the detail line and the provenance tag are shown
    bool tall = false;       // larger badge, number and padding
    bool operator==(const Flags&) const = default;
};
Flags flags(double cellHeight);

// "12 untouched 2+ years · 3 zero-byte files": only outside the small tile and with 3 plates or more.
QString mini(const QList<HealthPlate>& plates, const IntelligenceThresholds& thresholds, TileVariant variant);

QString title();
QString subtitle();
QString quietLine();
QString accessHelp();

} // namespace FileHealthCard

} // namespace qm
