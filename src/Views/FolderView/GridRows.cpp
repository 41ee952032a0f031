/*
 * Presents a flat item model as grid rows: one model counts the rows and gives the flat index at
 * which each starts, the other shows the items of a single row under the source's own roles. Both
 * listen to the source independently and answer rowCount() from a stored count, which changes only
 * between the begin and end calls that announce it. Both must be given the same column count, or
 * the cells will not line up with the rows.
 */
#include "GridRows.h"

#include <algorithm>

namespace qm {

namespace {
// Every signal by which a flat model's items come, go or move.
template<typename Receiver, typename Slot>
void connectMoves(QAbstractItemModel* source, Receiver* receiver, Slot slot)
{
    // Qt lets a slot take fewer arguments than its signal, so one slot without arguments fits all
    // four.
    QObject::connect(source, &QAbstractItemModel::rowsInserted, receiver, slot);
    QObject::connect(source, &QAbstractItemModel::rowsRemoved, receiver, slot);
    QObject::connect(source, &QAbstractItemModel::rowsMoved, receiver, slot);
    QObject::connect(source, &QAbstractItemModel::layoutChanged, receiver, slot);
}
} // namespace

GridRows::GridRows(QObject* parent) : QAbstractListModel(parent) {}

int GridRows::rowsFor(int items, int columns)
{
    // Rounds up: 10 items in 4 columns give (10 + 3) / 4 = 3 rows, the last one part filled.
    const int c = std::max(1, columns);
    return items <= 0 ? 0 : (items + c - 1) / c;
}

int GridRows::sourceCount() const { return m_source ? m_source->rowCount() : 0; }

void GridRows::setSource(QAbstractItemModel* source)
{
    if (source == m_source)
        return;
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (m_source) {
        connectMoves(m_source.data(), this, &GridRows::follow);
        connect(m_source, &QAbstractItemModel::modelReset, this, &GridRows::resetRows);
        // The QPointer is already null when destroyed is sent, so resetRows() counts no items and
        // the grid empties.
        connect(m_source, &QObject::destroyed, this, &GridRows::resetRows);
    }
    resetRows();
    Q_EMIT sourceChanged();
}

void GridRows::setColumns(int columns)
{
    columns = std::max(1, columns);
    if (columns == m_columns)
        return;
    // New columns shift the first index of every row but row 0, so the rows are reset rather than
    // added or removed at the end.
    m_columns = columns;
    resetRows();
    Q_EMIT columnsChanged();
}

void GridRows::resetRows()
{
    beginResetModel();
    m_itemCount = sourceCount();
    m_rows = rowsFor(m_itemCount, m_columns);
    endResetModel();
    Q_EMIT itemCountChanged();
}

void GridRows::follow()
{
    const int items = sourceCount();
    const int rows = rowsFor(items, m_columns);
    // In 4 columns, going from 10 to 13 items adds row 3, while 10 to 12 only fills the last row
    // and sends no row signal. Kept rows need no dataChanged, since their first index depends on
    // the columns alone.
    if (rows > m_rows) {
        beginInsertRows({}, m_rows, rows - 1);
        m_rows = rows;
        endInsertRows();
    } else if (rows < m_rows) {
        beginRemoveRows({}, rows, m_rows - 1);
        m_rows = rows;
        endRemoveRows();
    }
    if (items != m_itemCount) {
        m_itemCount = items;
        Q_EMIT itemCountChanged();
    }
}

int GridRows::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows; }

QVariant GridRows::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows || role != FirstRole)
        return {};
    // With 4 columns, row 2 starts at item 8.
    return index.row() * m_columns;
}

QHash<int, QByteArray> GridRows::roleNames() const { return {{FirstRole, "first"}}; }

GridRowSlice::GridRowSlice(QObject* parent) : QAbstractListModel(parent) {}

void GridRowSlice::setSource(QAbstractItemModel* source)
{
    if (source == m_source)
        return;
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    // A reset rather than a refresh, because another source may bring other role names, and views
    // take those up again on a reset.
    beginResetModel();
    m_source = source;
    m_count = wanted();
    endResetModel();
    if (m_source) {
        connectMoves(m_source.data(), this, &GridRowSlice::refresh);
        connect(m_source, &QAbstractItemModel::modelReset, this, &GridRowSlice::refresh);
        connect(m_source, &QAbstractItemModel::dataChanged, this, &GridRowSlice::sourceDataChanged);
    }
    Q_EMIT sourceChanged();
}

void GridRowSlice::setFirst(int first)
{
    first = std::max(0, first);
    if (first == m_first)
        return;
    m_first = first;
    refresh();
    Q_EMIT firstChanged();
}

void GridRowSlice::setColumns(int columns)
{
    columns = std::max(1, columns);
    if (columns == m_columns)
        return;
    m_columns = columns;
    refresh();
    Q_EMIT columnsChanged();
}

int GridRowSlice::wanted() const
{
    const int items = m_source ? m_source->rowCount() : 0;
    // With 10 items and 4 columns, a slice from 8 holds 2 cells; one from 12 would get -2 and is
    // held at 0.
    return std::clamp(items - m_first, 0, m_columns);
}

void GridRowSlice::refresh()
{
    // The cells that stay are told their items changed; only the end of the slice grows or shrinks,
    // so a reused row keeps its cells.
    const int count = wanted();
    if (count > m_count) {
        beginInsertRows({}, m_count, count - 1);
        const int kept = m_count;
        m_count = count;
        endInsertRows();
        // Only the cells that were there before need this; views read the inserted ones anyway.
        if (kept > 0)
            Q_EMIT dataChanged(index(0), index(kept - 1));
    } else {
        if (count < m_count) {
            beginRemoveRows({}, count, m_count - 1);
            m_count = count;
            endRemoveRows();
        }
        if (m_count > 0)
            Q_EMIT dataChanged(index(0), index(m_count - 1));
    }
}

void GridRowSlice::sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    // Translates source rows into slice rows and cuts them to its range. For a slice of 4 from
    // item 8, a change of items 6 to 9 becomes cells 0 to 1, and one of items 0 to 5 ends at -3
    // and is not passed on.
    const int from = std::max(topLeft.row(), m_first) - m_first;
    const int to = std::min(bottomRight.row(), m_first + m_count - 1) - m_first;
    if (from <= to)
        Q_EMIT dataChanged(index(from), index(to), roles);
}

int GridRowSlice::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_count; }

QVariant GridRowSlice::data(const QModelIndex& index, int role) const
{
    if (!m_source || !index.isValid() || index.row() >= m_count)
        return {};
    return m_source->data(m_source->index(m_first + index.row(), 0), role);
}

QHash<int, QByteArray> GridRowSlice::roleNames() const
{
    return m_source ? m_source->roleNames() : QHash<int, QByteArray>{};
}

} // namespace qm

#include "moc_GridRows.cpp"
