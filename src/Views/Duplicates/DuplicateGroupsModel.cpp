/*
 * Turns the review's visible groups into list rows, reading the shared review live on each call
 * instead of keeping copies of its data. The constructor wires the review's signals: a changed
 * visible list either resets the model or repaints the rows, while marks, expansion and focus only
 * repaint. Rows answer through data(), which builds the nested copy lines with copyLine() once a
 * group is open. The stored ids serve only to tell whether the set or order of groups has changed.
 */
#include "DuplicateGroupsModel.h"

#include "Core/Duplicates/DuplicateReview.h"
#include "Core/Format/ByteFormat.h"
#include "Core/Format/CountText.h"
#include "Core/Format/DateStamps.h"
#include "Core/Palette/PathDisplay.h"
#include "Core/Time/DayIndex.h"
#include "Theme/KindStyle.h"

namespace qm {

// The review is held by reference and must outlive the model. The ids are seeded here so that the
// first visibleChanged has something to compare with.
DuplicateGroupsModel::DuplicateGroupsModel(DuplicateReview& review, QObject* parent)
    : QAbstractListModel(parent), m_review(review)
{
    for (const DuplicateRow& row : m_review.visible())
        m_ids.append(row.id);
    // A rebuild that leaves the same groups in the same order keeps the rows (and what the view shows
    // in them); anything else starts the list afresh.
    connect(&m_review, &DuplicateReview::visibleChanged, this, [this] {
        // The comparison is by id and order, so a group that lost a copy but kept its place counts
        // as unchanged and is merely repainted. The same groups in another order force a reset.
        QStringList ids;
        ids.reserve(m_review.visible().size());
        for (const DuplicateRow& row : m_review.visible())
            ids.append(row.id);
        if (ids == m_ids) {
            refreshAll();
            return;
        }
        // The ids are swapped between the begin and end calls, so by the time views reload, the
        // stored list matches the rows they read.
        beginResetModel();
        m_ids = std::move(ids);
        endResetModel();
    });
    connect(&m_review, &DuplicateReview::markedChanged, this, &DuplicateGroupsModel::refreshAll);
    connect(&m_review, &DuplicateReview::expandedChanged, this, &DuplicateGroupsModel::refreshAll);
    connect(&m_review, &DuplicateReview::focusChanged, this, &DuplicateGroupsModel::refreshAll);
}

// Announces every row as changed without naming roles, so views reread all of them. That matters
// because one mark alters several texts at once: the count, the menu title and the lines of the
// other copies.
void DuplicateGroupsModel::refreshAll()
{
    // With no rows, the last index would be row -1, which is not a valid range to announce.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0), index(rowCount() - 1));
}

int DuplicateGroupsModel::rowCount(const QModelIndex& parent) const
{
    // A flat list has no children, so a valid parent must answer 0 or tree-aware views would see
    // every row nested under each row.
    return parent.isValid() ? 0 : int(m_review.visible().size());
}

int DuplicateGroupsModel::indexOf(const QString& id) const
{
    // A linear scan of the live list, so the answer follows the review even before the model has
    // handled its change signal.
    const QList<DuplicateRow>& rows = m_review.visible();
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].id == id)
            return i;
    }
    return -1;
}

QHash<int, QByteArray> DuplicateGroupsModel::roleNames() const
{
    return {{idRole, "groupId"},           {nameRole, "name"},
            {detailRole, "detail"},        {reclaimableRole, "reclaimable"},
            {markedHereRole, "markedHere"}, {markedTextRole, "markedText"},
            {openRole, "open"},            {menuMarkTitleRole, "menuMarkTitle"},
            {firstPathRole, "firstPath"},  {firstKindRole, "firstKind"},
            {firstHexRole, "firstHex"},    {firstSymbolRole, "firstSymbol"},
            {firstModifiedRole, "firstModified"}, {firstBytesRole, "firstBytes"},
            {accessibleRole, "accessibleName"}, {focusedRole, "focused"},
            {copiesRole, "copies"}};
}

QVariant DuplicateGroupsModel::data(const QModelIndex& index, int role) const
{
    // The row is checked against the live count because the lookup below indexes the list
    // directly; an index kept from a longer list gets an empty value.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const DuplicateRow& row = m_review.visible()[index.row()];
    // The marks form one set of paths shared by all groups, so the count walks this group's copies
    // instead of taking the set's size. Being a lambda, it runs only for the two roles that need
    // it.
    const auto markedHere = [&] {
        int n = 0;
        for (const DuplicateCopy& c : row.copies)
            n += m_review.marked().contains(c.entry.path) ? 1 : 0;
        return n;
    };
    const auto firstKind = [&] {
        // Both a group without copies and a raw value that matches no kind end up as "other", so
        // the kind, colour and symbol roles always have something to show.
        const auto kind = row.copies.isEmpty() ? std::nullopt : FileKind::fromRawValue(row.copies.first().entry.kind);
        return kind.value_or(FileKind::other);
    };
    switch (role) {
    case idRole: return row.id;
    case nameRole: return row.name;
    case detailRole:
        return copiesEach(row.copies.size(), ByteFormat::string(row.bytes));
    case reclaimableRole: return ByteFormat::string(row.reclaimable);
    case markedHereRole: return markedHere();
    case markedTextRole: return tr("%n marked", nullptr, markedHere());
    case openRole: return m_review.expanded().contains(row.id);
    case menuMarkTitleRole:
        return m_review.isFullyMarked(row) ? tr("Clear Marks in This Group") : tr("Mark the Extra Copies");
    case firstPathRole: return row.copies.isEmpty() ? QString() : row.copies.first().entry.path;
    case firstKindRole: return int(FileKind::Value(firstKind()));
    case firstHexRole: return int(KindStyle::hex(firstKind()));
    case firstSymbolRole: return KindStyle::symbol(firstKind());
    case firstModifiedRole:
        return row.copies.isEmpty() ? QDateTime() : DayIndex::dateFromReference(row.copies.first().entry.modified);
    case firstBytesRole: return row.bytes;
    case accessibleRole:
        // Name and size go in through one arg() call, which fills both places in a single pass. A
        // file called "50%2.txt" therefore keeps its "%2" instead of having the size put there.
        return countText(row.copies.size(), tr("%1, duplicate group, %n copy, %2 reclaimable"),
                         tr("%1, duplicate group, %n copies, %2 reclaimable"))
            .arg(row.name, ByteFormat::string(row.reclaimable));
    case focusedRole: {
        // The header is focused only when the focus is on the group itself; focus on one of its
        // copies is reported by that copy's line instead.
        const auto& focus = m_review.focus();
        return focus && focus->kind == DuplicateFocus::Kind::group && focus->group == row.id;
    }
    case copiesRole: {
        // A closed group answers with an empty list, which spares building lines, dates and folder
        // labels for rows that show none.
        if (!m_review.expanded().contains(row.id))
            return QVariantList();
        QVariantList lines;
        for (const DuplicateCopy& copy : row.copies)
            lines.append(copyLine(copy, row));
        return lines;
    }
    default: return {};
    }
}

// Gathers everything one copy's line shows into a map whose keys are the names the view reads, so
// renaming a key here means renaming it there too.
QVariantMap DuplicateGroupsModel::copyLine(const DuplicateCopy& copy, const DuplicateRow& row) const
{
    const QString& path = copy.entry.path;
    const bool marked = m_review.marked().contains(path);
    const bool mayMark = m_review.canMark(path, row);
    // Looks at the whole group, this copy included; the next step rules this copy out by requiring
    // it to be unmarked. With copies A, B and C and only B marked, A and C count as kept and B
    // does not. With no marks, none does.
    bool othersMarked = false;
    for (const DuplicateCopy& c : row.copies)
        othersMarked = othersMarked || m_review.marked().contains(c.entry.path);
    const bool kept = !marked && othersMarked;
    const auto& focus = m_review.focus();
    const bool focused = focus && focus->kind == DuplicateFocus::Kind::copy && focus->path == path;
    const QString name = lastPathComponent(path);
    const QString age = relativeStamp(DayIndex::dateFromReference(copy.entry.modified));

    QString capsule, capsuleHelp;
    // Copies without a reason leave both texts empty. Any reason other than the original name gets
    // the "filed here" wording, so a new reason needs its own branch.
    if (copy.reason) {
        capsule = *copy.reason == KeepReason::originalName ? tr("Recommended · the original") : tr("Recommended · filed here");
        capsuleHelp = *copy.reason == KeepReason::originalName
                          ? tr("Every other copy's name is this one's with a copy marker added.")
                          : tr("The other copies are in Downloads, on the Desktop or in a cache.");
    }
    // The refusal is tested first, so it wins over both mark texts whenever the review does not
    // allow marking.
    const QString markHelp = !mayMark ? tr("A group always keeps one copy. Unmark another to mark this one.")
                             : marked ? tr("Keep this copy")
                                      : tr("Move this copy to the Trash");
    // "keeping" gives way to the capsule: a recommended copy that is also being kept shows only
    // its recommendation.
    return {
        {QStringLiteral("path"), path},
        {QStringLiteral("name"), name},
        {QStringLiteral("folderLabel"), PathDisplay::breadcrumb(parentPath(path))},
        {QStringLiteral("age"), age},
        {QStringLiteral("marked"), marked},
        {QStringLiteral("mayMark"), mayMark},
        {QStringLiteral("markHelp"), markHelp},
        {QStringLiteral("capsule"), capsule},
        {QStringLiteral("capsuleHelp"), capsuleHelp},
        {QStringLiteral("keeping"), capsule.isEmpty() && kept},
        {QStringLiteral("focused"), focused},
        {QStringLiteral("accessibleName"), name + QStringLiteral(", ") + copy.folder},
        {QStringLiteral("accessibleValue"),
         marked ? tr("Marked to move to Trash") : tr("%1, modified %2").arg(ByteFormat::string(copy.entry.bytes), age)},
        {QStringLiteral("accessibleHint"),
         mayMark ? tr("Mark this copy to move to Trash") : tr("The last copy in a group is always kept")},
    };
}

// The count chooses the singular or plural text first, and the size is put into the result
// afterwards.
QString DuplicateGroupsModel::copiesEach(qint64 copies, const QString& each)
{
    return countText(copies, tr("%n copy · %1 each"), tr("%n copies · %1 each")).arg(each);
}

} // namespace qm

#include "moc_DuplicateGroupsModel.cpp"
