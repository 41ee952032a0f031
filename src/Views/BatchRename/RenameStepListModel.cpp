/*
 * Keeps the rename pipeline together with the id of the open card, and exposes both as list roles.
 * Replacing the list resets the view, while changing one step or the open card only signals
 * changed data, so the rows stay in place. It checks no field values; callers pass finished steps.
 */
#include "RenameStepListModel.h"

namespace qm {

QVariant RenameStepListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_steps.size())
        return {};
    const RenameStep& s = m_steps[index.row()];
    switch (role) {
    case StepIdRole: return s.id.toString(QUuid::WithoutBraces);
    case KindRole: return RenameStep::rawValue(s.kind);
    case TitleRole: return RenameStep::label(s.kind);
    case SymbolRole: return RenameStep::symbol(s.kind);
    case SummaryRole: return s.summary();
    case EnabledRole: return s.enabled;
    case FindRole: return s.find;
    case ReplaceRole: return s.replace;
    case UseRegexRole: return s.useRegex;
    case TextRole: return s.text;
    case StartRole: return int(s.start);
    case PaddingRole: return int(s.padding);
    case CaseModeRole: return RenameStep::rawValue(s.caseMode);
    case TrimLeadingRole: return int(s.trimLeading);
    case TrimTrailingRole: return int(s.trimTrailing);
    case DateFormatRole: return s.dateFormat;
    case DateSourceRole: return RenameStep::rawValue(s.dateSource);
    case SeparatorRole: return s.separator;
    case AtEndRole: return s.atEnd;
    // With no card open the optional is empty and equals no id, so every row reads as closed.
    case ExpandedRole: return m_selected == s.id;
    default: return {};
    }
}

QHash<int, QByteArray> RenameStepListModel::roleNames() const
{
    // The editable names, such as "stepEnabled" and "stepText", are also what
    // `BatchRenameModel::setStepField` accepts, so a rename here must be made there too.
    return {
        {StepIdRole, "stepId"}, {KindRole, "kind"}, {TitleRole, "title"}, {SymbolRole, "symbol"},
        {SummaryRole, "summary"}, {EnabledRole, "stepEnabled"}, {FindRole, "find"}, {ReplaceRole, "replace"},
        {UseRegexRole, "useRegex"}, {TextRole, "stepText"}, {StartRole, "start"}, {PaddingRole, "padding"},
        {CaseModeRole, "caseMode"}, {TrimLeadingRole, "trimLeading"}, {TrimTrailingRole, "trimTrailing"},
        {DateFormatRole, "dateFormat"}, {DateSourceRole, "dateSource"}, {SeparatorRole, "separator"},
        {AtEndRole, "atEnd"}, {ExpandedRole, "expanded"},
    };
}

void RenameStepListModel::setSteps(const QList<RenameStep>& steps, const std::optional<QUuid>& selected)
{
    if (steps == m_steps && selected == m_selected)
        return;
    beginResetModel();
    m_steps = steps;
    m_selected = selected;
    endResetModel();
}

void RenameStepListModel::setSelected(const std::optional<QUuid>& selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    // The selection is stored by id, not row, so the whole range is signalled, limited to the one
    // role. An empty list has no valid first or last index to signal.
    if (!m_steps.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_steps.size()) - 1), {ExpandedRole});
}

void RenameStepListModel::updateRow(int row, const RenameStep& step)
{
    if (row < 0 || row >= m_steps.size() || m_steps[row] == step)
        return;
    m_steps[row] = step;
    // No roles are named, which means all of them: one edited field can also alter the summary.
    Q_EMIT dataChanged(index(row), index(row));
}

} // namespace qm

#include "moc_RenameStepListModel.cpp"
