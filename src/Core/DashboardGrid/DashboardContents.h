#pragma once

// The dashboard's table of contents: five categories, each with its entries (a piece and a title;
// the hero appears twice, as "Your disk" and "Recently modified"), and the headline figure of each
// entry, read only from values the index, the history and the duplicate review already hold. The
// figure's inputs are gathered once (`DashboardFigureInputs::current`) so a menu of seventeen rows
// reads the shared services once, and tests hand in their own. Main thread for `current`; the rest
// is pure. A missing figure is the en dash, never an error.

#include "Core/Settings/SettingEnums.h"
#include "Core/Index/VolumeReader.h"

#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

namespace qm {

struct DashboardSnapshot;

enum class DashboardCategory { storage = 0, activity = 1, files = 2, cleanup = 3, projects = 4 };

struct DashboardEntry {
    QString id;
    QString piece;   // the piece key: "hero" or a card's raw value
    QString title;
    bool operator==(const DashboardEntry&) const = default;
};

struct DashboardFigureInputs {
    std::shared_ptr<const DashboardSnapshot> dashboard;   // none: the empty snapshot
    QSet<QString> absent;
    VolumeInfo selectedInfo;
    qint64 recentCount = 0;                      // files modified in the last 30 days
    std::optional<qint64> growthLatestUsed;      // the history's latest used bytes of the volume
    qint64 indexedBytes = 0;                     // the selected volume's indexed size
    qint64 insightsCount = 0;
    qint64 reviewRows = 0;
    qint64 reviewReclaimable = 0;
    std::optional<qint64> stampReclaimable;
    DashRange range = DashRange::month;
    SizeUnits units = SizeUnits::decimal;

    // From the shared index, history, duplicate review and settings.
    static DashboardFigureInputs current();
};

class DashboardContents {
public:
    static QList<DashboardCategory> categories();
    static std::optional<DashboardCategory> category(int raw);
    static QString label(DashboardCategory category);
    static QString headerSymbol(DashboardCategory category);
    static QList<DashboardEntry> entries(DashboardCategory category);
    static QList<DashboardEntry> allEntries();
    static QString figure(const DashboardEntry& entry, const DashboardFigureInputs& in);
    // Bytes in the system's words: a zero count reads "Zero bytes".
    static QString bytes(qint64 n, SizeUnits units);
    static QString files(qint64 n);
    // The first entry of a category that is shown (the hero, or a switched-on card not absent): what
    // Ctrl+1...5 jump to. Never switches a card on.
    static std::optional<QString> shortcutTarget(DashboardCategory category, const QStringList& switchedOn,
                                                 const QSet<QString>& absent);
};

} // namespace qm
