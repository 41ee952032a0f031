#pragma once

// The rows of the duplicates review's list: one per group the search and kind filter let through, in
// the review's order, each with its header texts and, for an open group, one line per copy (mark,
// whether it may be marked and why not, the keeper capsule or "Keeping", folder label, age, focus and
// the texts a screen reader reads). A view over the shared review model; it holds nothing of its own.
//
// Main thread only. A new visible list resets the model; marks, expansion and focus change the rows in
// place. Names and paths are handed over as plain text; the view shows them as such.

#include <QAbstractListModel>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace qm {

class DuplicateReview;
struct DuplicateCopy;
struct DuplicateRow;

class DuplicateGroupsModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        idRole = Qt::UserRole + 1,
        nameRole,
        detailRole,
        reclaimableRole,
        markedHereRole,
        markedTextRole,
        openRole,
        menuMarkTitleRole,
        firstPathRole,
        firstKindRole,
        firstHexRole,
        firstSymbolRole,
        firstModifiedRole,
        firstBytesRole,
        accessibleRole,
        focusedRole,
        copiesRole,
    };

    // A group's detail line, "2 copies · 5 MB each" ("1 copy" once copies have gone): the review's
    // rows and the dashboard card's say it alike.
    static QString copiesEach(qint64 copies, const QString& each);

    explicit DuplicateGroupsModel(DuplicateReview& review, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // One copy line as the view reads it.
    QVariantMap copyLine(const DuplicateCopy& copy, const DuplicateRow& row) const;
    // The row of a group id among the visible ones; -1 when hidden or gone.
    int indexOf(const QString& id) const;

private:
    void refreshAll();
    DuplicateReview& m_review;
    QStringList m_ids;   // the visible groups the rows stand for
};

} // namespace qm
