/*
 * Drives the paste sheet: rows copied from the link, a selection of chosen and missing ids, and
 * the looks found on disk. Link changes go through reload() and disk answers through applyLooks();
 * both update the selection before views are told. paste() submits the chosen ids for the
 * browser's location, then either lowers the picking flag or leaves a notice and checks the files
 * again. Removing and clearing go to the link, and the rows change only when its signal comes
 * back.
 */
#include "CopyQueueSheetModel.h"

#include "CopyQueueBlockModel.h"
#include "QueuedFileText.h"
#include "Chrome/ChromeSources.h"
#include "Core/Browser/Browser.h"

#include <QCoreApplication>

namespace qm {

CopyQueueSheetModel::CopyQueueSheetModel(QObject* parent)
    : CopyQueueSheetModel(CopyQueueLink::current(), &ChromeSources::browser(), parent)
{
}

CopyQueueSheetModel::CopyQueueSheetModel(CopyQueueLink* link, Browser* browser, QObject* parent)
    : QAbstractListModel(parent)
    , m_link(link)
    , m_browser(browser)
{
    connect(&m_check, &QueuedFileCheck::answered, this, &CopyQueueSheetModel::applyLooks);
    if (m_browser) {
        connect(m_browser, &Browser::locationChanged, this, &CopyQueueSheetModel::changed);
        connect(m_browser, &Browser::canReceiveFilesChanged, this, &CopyQueueSheetModel::changed);
    }
    if (m_link) {
        connect(m_link, &CopyQueueLink::keepsAfterPasteChanged, this, &CopyQueueSheetModel::keepsAfterPasteChanged);
        // Pruned before the entries are read, so the sheet opens without files known to be gone.
        // reload() is connected only afterwards, so a signal sent during the prune can't reach it
        // before the selection is opened.
        m_link->prune();
        m_entries = m_link->entries();
        connect(m_link, &CopyQueueLink::entriesChanged, this, &CopyQueueSheetModel::reload);
    }
    // The selection needs the ids before the check can answer, as applyLooks() marks missing ones
    // in it.
    m_selection.open(ids());
    m_check.check(m_entries);
}

QList<QUuid> CopyQueueSheetModel::ids() const
{
    QList<QUuid> out;
    out.reserve(m_entries.size());
    for (const QueuedFile& entry : m_entries)
        out.append(entry.id);
    return out;
}

bool CopyQueueSheetModel::canReceive() const { return m_browser && m_browser->canReceiveFiles(); }

QString CopyQueueSheetModel::destinationText() const
{
    // Passing this test also means the browser exists, which the last line relies on.
    if (!canReceive())
        return receiveHint();
    return QCoreApplication::translate("CopyQueueSheet", "Destination: %1").arg(m_browser->location());
}

// Shares the block's text, so both places give the same reason.
QString CopyQueueSheetModel::receiveHint() { return CopyQueueBlockModel::receiveHint(); }

bool CopyQueueSheetModel::keepsAfterPaste() const { return m_link && m_link->keepsAfterPaste(); }

void CopyQueueSheetModel::setKeepsAfterPaste(bool keeps)
{
    if (m_link)
        m_link->setKeepsAfterPaste(keeps);
}

void CopyQueueSheetModel::reload()
{
    // A link that is gone reads as an empty queue, which clears the rows.
    const QList<QueuedFile> next = m_link ? m_link->entries() : QList<QueuedFile>{};
    if (next == m_entries)
        return;
    beginResetModel();
    m_entries = next;
    // Done inside the reset, so that views reading the new rows find the selection already
    // matching them. m_looks is left alone: entries that stay keep their details until the next
    // answer, and new ones show the defaults.
    m_selection.entriesChanged(ids());
    endResetModel();
    Q_EMIT changed();
    m_check.check(m_entries);
}

void CopyQueueSheetModel::applyLooks(const QHash<QUuid, QueuedFileLook>& looks)
{
    // Built afresh from each answer: a file that has come back loses its mark, and an id the
    // answer doesn't hold isn't counted as missing.
    QSet<QUuid> missing;
    for (auto it = looks.cbegin(); it != looks.cend(); ++it)
        if (!it->exists)
            missing.insert(it.key());
    m_looks = looks;
    m_selection.setMissing(missing);
    // Set before rowsChanged(), so handlers of its signals already see the check as done.
    m_checked = true;
    rowsChanged();
}

void CopyQueueSheetModel::rowsChanged()
{
    // An empty list has no first or last row to name, yet the sheet-wide signal is still sent.
    if (!m_entries.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_entries.size()) - 1));
    Q_EMIT changed();
}

void CopyQueueSheetModel::setNotice(const QString& notice)
{
    if (notice == m_notice)
        return;
    m_notice = notice;
    Q_EMIT changed();
}

void CopyQueueSheetModel::toggle(int row)
{
    // A row number from the view can be out of date after a reload; one outside the list is
    // ignored.
    if (row < 0 || row >= m_entries.size())
        return;
    m_selection.toggle(m_entries[row].id);
    // One row's check mark is all that is redrawn, unlike selectAll() and selectNone(), which
    // report the whole list.
    Q_EMIT dataChanged(index(row), index(row), {CheckedRole});
    Q_EMIT changed();
}

void CopyQueueSheetModel::selectAll()
{
    m_selection.selectAll();
    rowsChanged();
}

void CopyQueueSheetModel::selectNone()
{
    m_selection.selectNone();
    rowsChanged();
}

void CopyQueueSheetModel::clearQueue()
{
    if (m_link)
        m_link->clear();
}

void CopyQueueSheetModel::remove(int row)
{
    // The row is turned into its id here, as the link knows entries by id and not by place.
    if (m_link && row >= 0 && row < m_entries.size())
        m_link->remove(m_entries[row].id);
}

bool CopyQueueSheetModel::paste()
{
    if (!m_link || !canPaste())
        return false;
    // The location is read at the moment of the paste, so the job goes to the folder the browser
    // shows now.
    const std::optional<QUuid> job = m_link->paste(m_selection.chosen(), m_browser->location());
    if (!job) {
        // Nothing was copied: say so here, and look again so the rows show what is gone.
        setNotice(QCoreApplication::translate("CopyQueueSheet", "Nothing was pasted: the files are no longer on disk."));
        // The picking flag stays up on this path, so the sheet remains with its notice; the answer
        // arrives later in applyLooks().
        m_check.check(m_entries);
        return false;
    }
    // Removes the notice of an earlier failed try before the flag goes down.
    setNotice({});
    m_link->setPicking(false);
    return true;
}

void CopyQueueSheetModel::cancel()
{
    // Lowers only the picking flag; the queue's entries stay as they are.
    if (m_link)
        m_link->setPicking(false);
}

int CopyQueueSheetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_entries.size()); }

QVariant CopyQueueSheetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const QueuedFile& entry = m_entries[index.row()];
    const auto look = m_looks.constFind(entry.id);
    // False until an answer holds this id. Till then the row has its name and folder, which come
    // from the path, but an empty size label, size 0 and loaded false.
    const bool known = look != m_looks.cend();
    switch (role) {
    case EntryIdRole: return entry.id.toString(QUuid::WithoutBraces);
    case NameRole: return QueuedFileText::name(entry.path);
    case FolderRole: return QueuedFileText::folder(entry.path);
    case PathRole: return entry.path;
    // Asks the selection and not the look, so an entry not yet checked shows as present unless it
    // is marked missing.
    case ExistsRole: return !m_selection.isMissing(entry.id);
    case CheckedRole: return m_selection.isChosen(entry.id);
    case LoadedRole: return known && look->loaded;
    case SizeLabelRole: return known ? look->sizeLabel : QString();
    case FileSizeRole: return known ? look->size : qint64(0);
    case ModifiedRole: return known ? look->modified : QDateTime();
    case IsDirectoryRole: return known && look->isDirectory;
    case IsPackageRole: return known && look->isPackage;
    case KindRole: return known ? look->kind : 0;
    default: return {};
    }
}

QHash<int, QByteArray> CopyQueueSheetModel::roleNames() const
{
    return {{EntryIdRole, "entryId"},    {NameRole, "name"},           {FolderRole, "folder"},
            {PathRole, "path"},          {ExistsRole, "exists"},       {CheckedRole, "checked"},
            {LoadedRole, "loaded"},      {SizeLabelRole, "sizeLabel"}, {FileSizeRole, "fileSize"},
            {ModifiedRole, "modified"},  {IsDirectoryRole, "isDirectory"}, {IsPackageRole, "isPackage"},
            {KindRole, "kind"}};
}

} // namespace qm

#include "moc_CopyQueueSheetModel.cpp"
