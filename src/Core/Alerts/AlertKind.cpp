/*
 * Turns an alert kind into a short text, different for every case listed; the text need not match
 * the enumerator, as largeFile gives "large".
 */
#include "Core/Alerts/AlertKind.h"

namespace qm {

QString alertKindRawValue(AlertKind kind)
{
    // Without a default label, compilers that check enum switches can warn about a kind that has
    // no case.
    switch (kind) {
    case AlertKind::largeFile: return QStringLiteral("large");
    case AlertKind::fastGrowth: return QStringLiteral("growth");
    case AlertKind::oldDownloads: return QStringLiteral("olddl");
    case AlertKind::fullTrash: return QStringLiteral("trash");
    case AlertKind::notOpened: return QStringLiteral("notopened");
    case AlertKind::installers: return QStringLiteral("installers");
    case AlertKind::screenshots: return QStringLiteral("shots");
    case AlertKind::desktop: return QStringLiteral("desktop");
    case AlertKind::weekly: return QStringLiteral("weekly");
    case AlertKind::diskFaster: return QStringLiteral("diskfast");
    case AlertKind::categoryGrowth: return QStringLiteral("catgrowth");
    case AlertKind::trashSoon: return QStringLiteral("trashsoon");
    }
    // Reached only for a value outside the cases above, which yields a null string.
    return {};
}

} // namespace qm
