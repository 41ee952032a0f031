/*
 * Turns finished operation records into rows of ready-made text for a QML list. A refresh builds
 * the complete new list, compares it with the current one and resets the model only if they
 * differ. The rows are taken from the front of the history in the order given, so the caller must
 * pass the newest first. Time stamps come from a replaceable function, and a replacement shows
 * from the next refresh on.
 */
#include "HistoryListModel.h"

#include "OperationsRules.h"
#include "Core/Format/DateStamps.h"

namespace qm {

HistoryListModel::HistoryListModel(QObject* parent)
    : QAbstractListModel(parent)
    , m_stamp([](const QDateTime& date) { return shortStamp(date); })
{
}

HistoryListModel::Row HistoryListModel::row(const OperationRecord& record, const Stamp& stamp)
{
    Row r;
    r.id = record.id.toString(QUuid::WithoutBraces);
    r.symbol = record.failed >= 1 ? QStringLiteral("exclamationmark.triangle") : OperationsRules::kindSymbol(record.kind);
    // The order sets the priority: a record with one failure that was later undone is marked
    // "failed", not "undone". The trailing control is chosen separately, so it can differ from the
    // mark.
    r.mark = record.failed >= 1 ? QStringLiteral("failed")
             : record.undone       ? QStringLiteral("undone")
             : record.cancelled    ? QStringLiteral("cancelled")
                                   : QStringLiteral("done");
    r.summary = record.summary();
    r.stamp = stamp ? stamp(record.finishedAt) : QString();
    switch (OperationsRules::trailing(record)) {
    case OperationsRules::Trailing::none: break;
    case OperationsRules::Trailing::undoneText: r.trailing = QStringLiteral("undone"); break;
    case OperationsRules::Trailing::undo: r.trailing = QStringLiteral("undo"); break;
    case OperationsRules::Trailing::redo: r.trailing = QStringLiteral("redo"); break;
    }
    return r;
}

void HistoryListModel::refresh(const QList<OperationRecord>& history)
{
    QList<Row> next;
    const int shown = OperationsRules::shownHistory(int(history.size()));
    next.reserve(shown);
    for (int i = 0; i < shown; ++i)
        next.append(row(history[i], m_stamp));
    // Comparing finished rows also catches a stamp whose wording changed though its record did
    // not. A reset would make views rebuild their delegates, so equal rows stop here.
    if (next == m_rows)
        return;
    beginResetModel();
    m_rows = std::move(next);
    endResetModel();
}

// The list is flat: a valid parent is a row, and rows have no children.
int HistoryListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant HistoryListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row& r = m_rows[index.row()];
    switch (role) {
    case RecordIdRole: return r.id;
    case SymbolRole: return r.symbol;
    case MarkRole: return r.mark;
    case SummaryRole: return r.summary;
    case StampRole: return r.stamp;
    case TrailingRole: return r.trailing;
    default: return {};
    }
}

QHash<int, QByteArray> HistoryListModel::roleNames() const
{
    return {{RecordIdRole, "recordId"}, {SymbolRole, "symbol"}, {MarkRole, "mark"},
            {SummaryRole, "summary"},   {StampRole, "stamp"},   {TrailingRole, "trailing"}};
}

} // namespace qm

#include "moc_HistoryListModel.cpp"
