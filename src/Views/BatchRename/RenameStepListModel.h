#pragma once

// The batch-rename sheet's pipeline as rows for its step cards: every field of each step, its
// title, symbol and summary, and whether its card is the open one. The sheet model owns the steps
// and resets or updates rows here; the cards write back through the sheet model. Main thread.

#include "Core/Rename/RenameStep.h"

#include <QAbstractListModel>
#include <QUuid>

#include <optional>

namespace qm {

class RenameStepListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        StepIdRole = Qt::UserRole + 1, KindRole, TitleRole, SymbolRole, SummaryRole, EnabledRole, FindRole, ReplaceRole,
        UseRegexRole, TextRole, StartRole, PaddingRole, CaseModeRole, TrimLeadingRole, TrimTrailingRole,
        DateFormatRole, DateSourceRole, SeparatorRole, AtEndRole, ExpandedRole,
    };

    explicit RenameStepListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_steps.size()); }
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<RenameStep>& steps() const { return m_steps; }
    // A new list resets the rows; an equal list changes nothing.
    void setSteps(const QList<RenameStep>& steps, const std::optional<QUuid>& selected);
    void setSelected(const std::optional<QUuid>& selected);
    void updateRow(int row, const RenameStep& step);

private:
    QList<RenameStep> m_steps;
    std::optional<QUuid> m_selected;
};

} // namespace qm
