/*
 * Keeps a copy of the link's entries as list rows, next to a set of the ids whose file was found
 * missing. A change in the link leads to reload(), which replaces the rows and asks for a new
 * check; the check's answer comes back through applyLooks(), which touches only rows whose state
 * flipped. clear() and remove() act on the link alone, and the rows follow by its signal.
 */
#include "CopyQueueBlockModel.h"

#include "QueuedFileText.h"
#include "Chrome/ChromeSources.h"
#include "Core/Browser/Browser.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace qm {

CopyQueueBlockModel::CopyQueueBlockModel(QObject* parent)
    : CopyQueueBlockModel(CopyQueueLink::current(), &ChromeSources::browser(), parent)
{
}

CopyQueueBlockModel::CopyQueueBlockModel(CopyQueueLink* link, Browser* browser, QObject* parent)
    : QAbstractListModel(parent)
    , m_link(link)
    , m_browser(browser)
{
    // Connected before the reload() below, which starts the first check.
    connect(&m_check, &QueuedFileCheck::answered, this, &CopyQueueBlockModel::applyLooks);
    if (m_link)
        connect(m_link, &CopyQueueLink::entriesChanged, this, &CopyQueueBlockModel::reload);
    if (m_browser) {
        connect(m_browser, &Browser::locationChanged, this, &CopyQueueBlockModel::destinationChanged);
        connect(m_browser, &Browser::canReceiveFilesChanged, this, &CopyQueueBlockModel::destinationChanged);
    }
    reload();
}

QString CopyQueueBlockModel::pasteLabel() const
{
    // Without a browser the label is built from an empty location.
    const QString location = m_browser ? m_browser->location() : QString();
    return QCoreApplication::translate("CopyQueue", "Paste into %1…").arg(QueuedFileText::name(location));
}

bool CopyQueueBlockModel::canReceive() const { return m_browser && m_browser->canReceiveFiles(); }

QString CopyQueueBlockModel::receiveHint()
{
    return QCoreApplication::translate("CopyQueue",
                                       "Open a folder first — Favorites, collections and the dashboard can’t receive files.");
}

void CopyQueueBlockModel::reload()
{
    const QList<QueuedFile> next = m_link ? m_link->entries() : QList<QueuedFile>{};
    // Compares ids, paths and times in order; an equal list causes no reset, which would make
    // views rebuild their rows, and no new check.
    if (next == m_entries)
        return;
    const int before = int(m_entries.size());
    beginResetModel();
    m_entries = next;
    QSet<QUuid> ids;
    for (const QueuedFile& entry : m_entries)
        ids.insert(entry.id);
    // Drops the marks of entries that left. Those that stay keep theirs, so a row known as missing
    // doesn't turn present while the new check runs.
    m_missing.intersect(ids);
    endResetModel();
    // Sent after the reset, when rows and count agree. One entry swapped for another resets the
    // rows but leaves the count unsignalled.
    if (before != m_entries.size())
        Q_EMIT countChanged();
    m_check.check(m_entries);
}

void CopyQueueBlockModel::applyLooks(const QHash<QUuid, QueuedFileLook>& looks)
{
    // Goes by the current rows, so an answer for an entry removed meanwhile is ignored, and a row
    // without an answer keeps its state.
    for (int i = 0; i < m_entries.size(); ++i) {
        const auto found = looks.constFind(m_entries[i].id);
        if (found == looks.cend())
            continue;
        const bool wasMissing = m_missing.contains(m_entries[i].id);
        // Nothing changed for this row: for example the file is absent and was already marked
        // missing.
        if (found->exists == !wasMissing)
            continue;
        if (found->exists)
            m_missing.remove(m_entries[i].id);
        else
            m_missing.insert(m_entries[i].id);
        Q_EMIT dataChanged(index(i), index(i), {ExistsRole});
    }
}

void CopyQueueBlockModel::clear()
{
    if (m_link)
        m_link->clear();
}

void CopyQueueBlockModel::remove(const QString& entryId)
{
    if (m_link)
        m_link->remove(QUuid(entryId));
}

void CopyQueueBlockModel::openPicker()
{
    // Only raises the link's flag, and only while the folder shown can receive files.
    if (m_link && canReceive())
        m_link->setPicking(true);
}

// A flat list: a valid parent is a row, and rows have no children.
int CopyQueueBlockModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_entries.size()); }

QVariant CopyQueueBlockModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const QueuedFile& entry = m_entries[index.row()];
    switch (role) {
    // QUuid reads this form without braces too, so remove() can take the role's text as it is.
    case EntryIdRole: return entry.id.toString(QUuid::WithoutBraces);
    case NameRole: return QueuedFileText::name(entry.path);
    case FolderRole: return QueuedFileText::folder(entry.path);
    case PathRole: return entry.path;
    case ExistsRole: return !m_missing.contains(entry.id);
    default: return {};
    }
}

QHash<int, QByteArray> CopyQueueBlockModel::roleNames() const
{
    return {{EntryIdRole, "entryId"}, {NameRole, "name"}, {FolderRole, "folder"}, {PathRole, "path"}, {ExistsRole, "exists"}};
}

} // namespace qm

#include "moc_CopyQueueBlockModel.cpp"
