#pragma once

// The rows of the unfinished jobs (waiting, running or paused), in queue order, for the operations
// section. A refresh with the same jobs in the same order changes only the rows whose text or
// progress changed (dataChanged), so a running copy redraws one row at the queue's progress rate;
// any other change resets the few rows. `rowUpdates` counts the row changes sent (benchmarks).
// Main thread. Nothing fails.

#include "Core/Operations/OperationModel.h"

#include <QAbstractListModel>
#include <QList>
#include <QDateTime>
#include <QString>

namespace qm {

class JobListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { JobIdRole = Qt::UserRole + 1, SymbolRole, HeadlineRole, DetailRole, CountRole, FractionRole, TransferRole };

    struct Row {
        QString id;
        QString symbol;    // the kind's symbol
        QString headline;  // "Copying photos.zip"
        QString detail;    // current item, destination folder or "waiting"
        QString count;     // "3/10"
        double fraction = 0;
        QString transfer;  // "12 MB of 48 MB · 6 MB/s · 6 s left" while bytes move, else empty
        bool operator==(const Row&) const = default;
    };

    using QAbstractListModel::QAbstractListModel;

    // `now` dates the speed and the time left.
    static Row row(const OperationJob& job, const QDateTime& now);
    void refresh(const QList<OperationJob>& active, const QDateTime& now);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Row>& rows() const { return m_rows; }
    qint64 rowUpdates() const { return m_rowUpdates; }

private:
    QList<Row> m_rows;
    qint64 m_rowUpdates = 0;
};

} // namespace qm
