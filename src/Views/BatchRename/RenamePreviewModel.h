#pragma once

// The rename preview's rows: one per item of the batch, with its current and new name, its state
// ("unchanged", "changed", "conflict") and the conflict text. Reset once per delivered preview; the
// list view makes rows lazily. Main thread.

#include "Core/Rename/RenameEngine.h"

#include <QAbstractListModel>

namespace qm {

class RenamePreviewModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { OriginalRole = Qt::UserRole + 1, ProposedRole, ConflictRole, StateRole, PathRole };

    explicit RenamePreviewModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_candidates.size());
    }
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setCandidates(const QList<RenameCandidate>& candidates);

private:
    QList<RenameCandidate> m_candidates;
};

} // namespace qm
