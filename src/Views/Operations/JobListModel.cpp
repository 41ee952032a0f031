/*
 * Turns running jobs into list rows and keeps the views' delegates alive while only progress
 * changes. Each refresh builds all the rows anew and compares them with the current ones. If the
 * ids or their order differ, the whole model is reset; otherwise just the changed rows are
 * replaced and announced.
 */
#include "JobListModel.h"

#include "OperationsRules.h"

namespace qm {

JobListModel::Row JobListModel::row(const OperationJob& job, const QDateTime& now)
{
    return {job.id.toString(QUuid::WithoutBraces), OperationsRules::kindSymbol(job.kind),
            verb(job.kind) + QLatin1Char(' ') + job.title(), OperationsRules::jobDetail(job),
            OperationsRules::jobCount(job), job.fraction(), OperationsRules::jobTransfer(job, now)};
}

void JobListModel::refresh(const QList<OperationJob>& active, const QDateTime& now)
{
    QList<Row> next;
    next.reserve(active.size());
    for (const OperationJob& job : active)
        next.append(row(job, now));
    // Ids are compared place by place, so A, B becoming B, A counts as a different list, as does a
    // job that starts or ends.
    bool sameIds = next.size() == m_rows.size();
    for (int i = 0; sameIds && i < next.size(); ++i)
        sameIds = next[i].id == m_rows[i].id;
    if (!sameIds) {
        beginResetModel();
        m_rows = std::move(next);
        endResetModel();
        // A reset counts as one update however many rows it brings, while the path below counts
        // each changed row.
        ++m_rowUpdates;
        return;
    }
    for (int i = 0; i < next.size(); ++i) {
        if (next[i] == m_rows[i])
            continue;
        // Stored before the signal, because views may call data() from inside it and must find the
        // new values.
        m_rows[i] = next[i];
        ++m_rowUpdates;
        Q_EMIT dataChanged(index(i), index(i));
    }
}

int JobListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant JobListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row& r = m_rows[index.row()];
    switch (role) {
    case JobIdRole: return r.id;
    case SymbolRole: return r.symbol;
    case HeadlineRole: return r.headline;
    case DetailRole: return r.detail;
    case CountRole: return r.count;
    case FractionRole: return r.fraction;
    case TransferRole: return r.transfer;
    default: return {};
    }
}

QHash<int, QByteArray> JobListModel::roleNames() const
{
    return {{JobIdRole, "jobId"},   {SymbolRole, "symbol"}, {HeadlineRole, "headline"},
            {DetailRole, "detail"}, {CountRole, "count"},   {FractionRole, "fraction"},
            {TransferRole, "transfer"}};
}

} // namespace qm

#include "moc_JobListModel.cpp"
