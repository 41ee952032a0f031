#pragma once

// The twelve stops of the product tour, in tour order, and what each shows: the card's symbol,
// kicker, title and message (translated, the English text being the key), the anchor the spotlight
// points at, the anchor it moves on to once the stop has opened something, and the anchors that
// must be on screen before the stop's demonstration may run. Anchors are named by the strings the
// window's views mark themselves with (`WindowContext.tourAnchor`). Pure; any thread; nothing fails.

#include <QString>
#include <QStringList>

#include <optional>

namespace qm {

enum class TourStep {
    browse, search, filter, dashboard, favorites, collections, controlPanel, details, shelf, operations, split, settings
};

inline constexpr int kTourStepCount = 12;

// The step of position `raw` (0 to 11), none for any other number.
std::optional<TourStep> tourStep(int raw);
inline int rawValue(TourStep step) { return static_cast<int>(step); }

// The places the tour can point at, as the window's views mark them.
namespace TourAnchor {
inline const QString browse = QStringLiteral("browse");
inline const QString search = QStringLiteral("search");
inline const QString filter = QStringLiteral("filter");
inline const QString dashboardRow = QStringLiteral("dashboardRow");
inline const QString dashboard = QStringLiteral("dashboard");
inline const QString favorites = QStringLiteral("favorites");
inline const QString collections = QStringLiteral("collections");
inline const QString settings = QStringLiteral("settings");
inline const QString panelToggle = QStringLiteral("panelToggle");
inline const QString panel = QStringLiteral("panel");
inline const QString details = QStringLiteral("details");
inline const QString shelfTab = QStringLiteral("shelfTab");
inline const QString shelf = QStringLiteral("shelf");
inline const QString operationsTab = QStringLiteral("operationsTab");
inline const QString operations = QStringLiteral("operations");
inline const QString split = QStringLiteral("split");
inline const QString panelStack = QStringLiteral("panelStack");
inline const QString stackHandle = QStringLiteral("stackHandle");
} // namespace TourAnchor

struct TourStop {
    QString symbol;    // a symbol name of the program's icon set; not translated
    QString kicker;
    QString title;
    QString message;
    QString anchor;
    std::optional<QString> opensOnto;
    QStringList needs;
};

// A fresh record on every call.
TourStop tourStop(TourStep step);

// "Step %1 of %2": the card's accessible name and the screen reader's announcement lead.
QString tourStepLabel(int current, int total);

} // namespace qm
