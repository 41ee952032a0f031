/*
 * Maps the reclaim enums to strings, finds a snapshot's row by category, and ranks confidences as
 * integers so that they can be compared. Parsing searches the same mapping that writing uses, so
 * each category's spelling is kept in one place. The functions hold no state and report an unknown
 * input through their return value.
 */
#include "Core/Dashboard/ReclaimModel.h"

namespace qm {

QString ReclaimCategories::rawValue(ReclaimCategory category)
{
    switch (category) {
    case ReclaimCategory::duplicates: return QStringLiteral("duplicates");
    case ReclaimCategory::rebuildable: return QStringLiteral("rebuildable");
    case ReclaimCategory::trash: return QStringLiteral("trash");
    case ReclaimCategory::oldDownloads: return QStringLiteral("oldDownloads");
    case ReclaimCategory::installers: return QStringLiteral("installers");
    case ReclaimCategory::screenRecordings: return QStringLiteral("screenRecordings");
    case ReclaimCategory::emptyItems: return QStringLiteral("emptyItems");
    }
    // Reached only by a value outside the enum. With no default case, compilers can warn when a
    // new enumerator is left out of the switch.
    return {};
}

std::optional<ReclaimCategory> ReclaimCategories::fromRawValue(const QString& raw)
{
    // The match is exact and case-sensitive: "trash" parses, "Trash" does not. A category left out
    // of `all` could be written but not read back.
    for (ReclaimCategory c : all) {
        if (rawValue(c) == raw)
            return c;
    }
    return std::nullopt;
}

QString reclaimStatusRawValue(ReclaimStatus status)
{
    switch (status) {
    case ReclaimStatus::measured: return QStringLiteral("measured");
    case ReclaimStatus::notScanned: return QStringLiteral("notScanned");
    case ReclaimStatus::noDownloadsFolder: return QStringLiteral("noDownloadsFolder");
    case ReclaimStatus::needsAccess: return QStringLiteral("needsAccess");
    case ReclaimStatus::notMeasured: return QStringLiteral("notMeasured");
    }
    return {};
}

ReclaimRow ReclaimableSnapshot::row(ReclaimCategory category) const
{
    for (const ReclaimRow& r : rows) {
        if (r.category == category)
            return r;
    }
    return ReclaimRow::plain(category, ReclaimStatus::notMeasured);
}

int confidenceStrength(Confidence confidence)
{
    switch (confidence) {
    case Confidence::exact: return 5;
    case Confidence::computed: return 4;
    case Confidence::observed: return 3;
    case Confidence::inferred: return 2;
    case Confidence::estimated: return 1;
    case Confidence::guessed: return 0;
    }
    return 0;
}

} // namespace qm
