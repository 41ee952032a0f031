/*
 * Builds the short figure texts from counts handed in. text() picks the builder for a pane's badge
 * kind, and the builders differ on a count of zero: operations and files give none, cards and days
 * still give a text.
 */
#include "SettingsBadges.h"

#include "Core/Format/CountText.h"

#include <QCoreApplication>

namespace qm {

namespace SettingsBadges {

namespace {
QString tr(const char* text) { return QCoreApplication::translate("SettingsBadges", text); }
} // namespace

std::optional<QString> recentOperations(qint64 count)
{
    if (count <= 0)
        return std::nullopt;
    // translate() gets no count here, so %n is still in both forms when countText receives them.
    return countText(count, tr("%n recent operation"), tr("%n recent operations"));
}

std::optional<QString> filesIndexed(qint64 files, const QLocale& locale)
{
    if (files < 1)
        return std::nullopt;
    // One substitution: the grouped figure is never read again as a placeholder.
    return (files == 1 ? tr("%1 file indexed") : tr("%1 files indexed")).arg(locale.toString(files));
}

QString visibleCards(qint64 visible)
{
    // Both figures go in with one call, which replaces %1 and %2 in a single pass.
    return tr("%1 of %2 cards").arg(QString::number(visible), QString::number(kDashboardCards));
}

QString daysRecorded(qint64 span)
{
    if (span < 1)
        return tr("no history yet");
    return countText(span, tr("%n day recorded"), tr("%n days recorded"));
}

std::optional<QString> text(PaneBadge kind, const Figures& figures, const QLocale& locale)
{
    switch (kind) {
    case PaneBadge::none:
        return std::nullopt;
    case PaneBadge::recentOperations:
        return recentOperations(figures.recentOperations);
    case PaneBadge::filesIndexed:
        return filesIndexed(figures.filesIndexed, locale);
    case PaneBadge::visibleCards:
        return visibleCards(figures.visibleCards);
    case PaneBadge::daysRecorded:
        return daysRecorded(figures.daysRecorded);
    }
    // Reached only by a value outside the enumerators.
    return std::nullopt;
}

} // namespace SettingsBadges

} // namespace qm
