#pragma once

// The rows of the newest finished operations (at most 12, newest first) for the operations section:
// mark, summary, time stamp and trailing control of each record. Refreshed whole when the history
// changes (a dozen rows); an equal history sends nothing. Main thread. Nothing fails.

#include "Core/Operations/OperationRecord.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

namespace qm {

class HistoryListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { RecordIdRole = Qt::UserRole + 1, SymbolRole, MarkRole, SummaryRole, StampRole, TrailingRole };

    struct Row {
        QString id;
        QString symbol;    // the kind's symbol, or the warning triangle when something failed
        QString mark;      // "failed", "undone" or "done": the mark's colour
        QString summary;
        QString stamp;
        QString trailing;  // "", "undone", "undo" or "redo"
        bool operator==(const Row&) const = default;
    };

    using Stamp = std::function<QString(const QDateTime&)>;
    explicit HistoryListModel(QObject* parent = nullptr);

    static Row row(const OperationRecord& record, const Stamp& stamp);
    void refresh(const QList<OperationRecord>& history);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Row>& rows() const { return m_rows; }
    void setStamp(Stamp stamp) { m_stamp = std::move(stamp); }

private:
    QList<Row> m_rows;
    Stamp m_stamp;
};

} // namespace qm
