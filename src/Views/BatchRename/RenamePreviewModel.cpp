/*
 * Serves the stored rename candidates to a list view as read-only rows, turning names and paths
 * into display text on request. `setCandidates` swaps the whole list at once.
 */
#include "RenamePreviewModel.h"

#include "Platform/NativePath.h"

namespace qm {

QVariant RenamePreviewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_candidates.size())
        return {};
    const RenameCandidate& c = m_candidates[index.row()];
    switch (role) {
    case OriginalRole: return NativePath::display(c.original);
    case ProposedRole: return NativePath::display(c.proposed);
    case ConflictRole: return c.conflict.value_or(QString());
    case StateRole:
        // A conflict is tested first, so a row that has one is never reported as changed or
        // unchanged.
        return c.conflict ? QStringLiteral("conflict")
                          : c.proposed == c.original ? QStringLiteral("unchanged") : QStringLiteral("changed");
    case PathRole: return NativePath::display(c.path);
    default: return {};
    }
}

QHash<int, QByteArray> RenamePreviewModel::roleNames() const
{
    return {{OriginalRole, "original"}, {ProposedRole, "proposed"}, {ConflictRole, "conflict"},
            {StateRole, "rowState"}, {PathRole, "path"}};
}

void RenamePreviewModel::setCandidates(const QList<RenameCandidate>& candidates)
{
    // An identical preview causes no reset, which would make the view rebuild its rows.
    if (candidates == m_candidates)
        return;
    beginResetModel();
    m_candidates = candidates;
    endResetModel();
}

} // namespace qm

#include "moc_RenamePreviewModel.cpp"
