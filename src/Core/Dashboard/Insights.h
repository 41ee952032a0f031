/*
 * Declares what dashboard insights are made from and what comes out. A caller fills an
 * InsightFigures, and InsightBuilder::build turns it, together with the thresholds and a byte
 * formatter, into a list of Insight values. Each Insight carries its kind, its texts, a byte count
 * and a target that names either a dashboard card or a list. The kind also serves as the insight's
 * identity.
 */
#pragma once

// Up to five short sentences about where space could be won back or what changed.

#include "Core/Dashboard/ConversionEstimate.h"
#include "Core/History/BulkEvent.h"
#include "Core/Index/IndexRecords.h"
#include "Core/Settings/IntelligenceThresholds.h"
#include "Core/Settings/SettingEnums.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

namespace qm {

enum class InsightKind {
    rebuildable, trash, oldDownloads, installers, screenRecordings, untouched, notOpened, huge,
    convertible, versions, growingFastest, bulkOperation, zeroByte, emptyFolders
};

enum class ListTarget { stale, huge, zeroByte, emptyFolders, notOpened, screenRecordings, oldDownloads, installers, trash, rebuildable };

namespace InsightKinds {
// A new kind must be added here by hand and the 14 raised. Too many entries fail to compile, but
// too few leave the rest zero, which reads as rebuildable a second time.
inline constexpr std::array<InsightKind, 14> all = {
    InsightKind::rebuildable, InsightKind::trash,        InsightKind::oldDownloads,   InsightKind::installers,
    InsightKind::screenRecordings, InsightKind::untouched, InsightKind::notOpened,    InsightKind::huge,
    InsightKind::convertible, InsightKind::versions,     InsightKind::growingFastest, InsightKind::bulkOperation,
    InsightKind::zeroByte,    InsightKind::emptyFolders,
};
QString rawValue(InsightKind kind);
QString rawValue(ListTarget target);
} // namespace InsightKinds

struct InsightTarget {
    enum class Type { card, list };
    Type type = Type::card;
    DashboardCard card = DashboardCard::insights;
    ListTarget list = ListTarget::stale;

    static InsightTarget toCard(DashboardCard c) { return {Type::card, c, ListTarget::stale}; }
    static InsightTarget toList(ListTarget l) { return {Type::list, DashboardCard::insights, l}; }
    // Only the member that type selects counts. Two list targets for trash are equal whatever
    // their card holds, while a card target never equals a list target.
    bool operator==(const InsightTarget& o) const
    {
        return type == o.type && (type == Type::card ? card == o.card : list == o.list);
    }
};

struct Insight {
    InsightKind kind = InsightKind::rebuildable;
    QString symbol;
    QString text;
    std::optional<QString> detail;
    std::optional<QString> evidence;
    Confidence confidence = Confidence::exact;
    InsightTarget target;
    qint64 bytes = 0;

    // Derived from the kind alone, so two insights of one kind share an id even when their texts
    // differ.
    QString id() const { return InsightKinds::rawValue(kind); }
    bool operator==(const Insight&) const = default;
};

struct InsightFigures {
    struct GrowingFastest {
        QString name;
        QString path;
        qint64 bytes = 0;
        qint64 days = 30;
        bool operator==(const GrowingFastest&) const = default;
    };

    CategoryStat rebuildable;
    qint64 rebuildableFolders = 0;
    // Unset is distinct from a stat of zero, so test it before reading.
    std::optional<CategoryStat> trash;
    bool trashIsPartial = false;
    QString volumeName;
    CategoryStat oldDownloads;
    CategoryStat installers;
    bool installersGuessed = false;
    CategoryStat screenRecordings;
    CategoryStat stale;
    std::optional<CategoryStat> notOpened;
    CategoryStat huge;
    QStringList hugeNames;
    QList<ConversionEstimate::Figure> conversions;
    qint64 versionFamilies = 0;
    qint64 versionFamiliesCouldFree = 0;
    bool versionsPresent = false;
    std::optional<GrowingFastest> growingFastest;
    std::optional<BulkEvent> bulkEvent;
    qint64 zeroByte = 0;
    qint64 emptyFolders = 0;
    // The home folder, shortened to "~" in the growing-fastest detail.
    QString home;
};

namespace InsightBuilder {
using ByteText = std::function<QString(qint64)>;
// Byte counts become text through format, which leaves the wording of sizes to the caller.
QList<Insight> build(const InsightFigures& figures, const IntelligenceThresholds& thresholds, const ByteText& format);
} // namespace InsightBuilder

} // namespace qm
