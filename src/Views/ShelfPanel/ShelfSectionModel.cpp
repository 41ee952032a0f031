/*
 * Presents the active shelf to QML as a list model and passes user actions on to the store, the
 * browser and the file actions. Data flows one way: a store signal leads to rebuild() or to a
 * notify signal, and the getters then read the store again. The action methods leave the rows
 * alone; a change shows up once the store reports it. Two parallel lists hold the files, one
 * shaped for display and one with the full items for the browser. The only state of the model's
 * own is the editor's target, which decides whether a save creates or renames.
 */
#include "ShelfSectionModel.h"

#include "ShelfDrop.h"
#include "Chrome/ChromeSources.h"
#include "Core/Browser/Browser.h"
#include "Core/Format/ByteFormat.h"
#include "Core/FolderView/FileActions.h"
#include "Core/Stores/CollectionStore.h"
#include "Core/Stores/ShelfStore.h"

namespace qm {

ShelfSectionModel::ShelfSectionModel(QObject* parent)
    : ShelfSectionModel(&ShelfStore::shared(), &ChromeSources::browser(), &FileActions::shared(),
                        &CollectionStore::shared(), parent)
{
}

// Any of the four objects may be null, and the methods check before use. The shelf, browser and
// collections are held in QPointers, which turn null when the object is destroyed; `files` is a
// plain pointer and must outlive the model.
ShelfSectionModel::ShelfSectionModel(ShelfStore* shelf, Browser* browser, FileActions* files,
                                     CollectionStore* collections, QObject* parent)
    : QAbstractListModel(parent)
    , m_shelf(shelf)
    , m_browser(browser)
    , m_files(files)
    , m_collections(collections)
{
    // Both the shelf list and the active id lead to shelvesChanged(), because the name, the id and
    // the "active" flag in shelves() depend on either one.
    if (m_shelf) {
        connect(m_shelf, &ShelfStore::activeItemsChanged, this, &ShelfSectionModel::rebuild);
        connect(m_shelf, &ShelfStore::totalBytesChanged, this, &ShelfSectionModel::totalChanged);
        connect(m_shelf, &ShelfStore::shelvesChanged, this, &ShelfSectionModel::shelvesChanged);
        connect(m_shelf, &ShelfStore::activeIdChanged, this, &ShelfSectionModel::shelvesChanged);
        connect(m_shelf, &ShelfStore::highlightedChanged, this, &ShelfSectionModel::highlightChanged);
    }
    // The bar depends on the browser as well as on the rows, so a change of folder must refresh it
    // even when the shelf stays the same.
    if (m_browser) {
        connect(m_browser, &Browser::canReceiveFilesChanged, this, &ShelfSectionModel::barChanged);
        connect(m_browser, &Browser::locationChanged, this, &ShelfSectionModel::barChanged);
    }
    if (m_collections)
        connect(m_collections, &CollectionStore::collectionsChanged, this, &ShelfSectionModel::collectionsChanged);
    // The connections report only later changes, so what the store already holds has to be read
    // once here.
    rebuild();
}

int ShelfSectionModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ShelfSectionModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row& row = m_rows[index.row()];
    switch (role) {
    case PathRole: return row.path;
    case NameRole: return row.name;
    case FolderRole: return row.folder;
    case SizeRole: return row.size;
    // Read live from the store and not kept in the row, so a new highlight needs only
    // dataChanged() and no rebuild.
    case HighlightedRole: return m_shelf && m_shelf->highlighted().contains(row.path);
    case ModifiedRole: return row.modified;
    case FileSizeRole: return row.fileSize;
    case KindRole: return row.kind;
    case IsDirectoryRole: return row.isDirectory;
    case IsPackageRole: return row.isPackage;
    default: return {};
    }
}

QHash<int, QByteArray> ShelfSectionModel::roleNames() const
{
    return {{PathRole, "path"}, {NameRole, "name"}, {FolderRole, "folder"}, {SizeRole, "sizeText"},
            {HighlightedRole, "highlighted"}, {ModifiedRole, "modified"}, {FileSizeRole, "fileSize"},
            {KindRole, "kind"}, {IsDirectoryRole, "isDirectory"}, {IsPackageRole, "isPackage"}};
}

void ShelfSectionModel::rebuild()
{
    // Taken before the rows are replaced, for the comparison at the end: going from 0 to 1 files
    // or from 1 to 0 emits barChanged(), going from 3 to 2 does not.
    const bool hadItems = !m_rows.isEmpty();
    beginResetModel();
    // Row i of m_rows must describe item i of m_items, since click() and doubleClick() use a row
    // number as an index into m_items. Both lists are therefore replaced together, inside the
    // model reset.
    m_items = m_shelf ? m_shelf->activeItems() : QList<FileItem>();
    m_rows.clear();
    m_rows.reserve(m_items.size());
    for (const FileItem& item : std::as_const(m_items))
        m_rows.append({item.path, item.name, ShelfRules::folderLine(item.path), sizeLabel(item), item.modified,
                       item.size, int(FileKind::Value(item.kind)), item.isDirectory, item.isPackage});
    endResetModel();
    Q_EMIT itemsChanged();
    if (hadItems != !m_rows.isEmpty())
        Q_EMIT barChanged();
}

void ShelfSectionModel::highlightChanged()
{
    // With no rows the last index would be row -1, which is not a valid one, so nothing is
    // emitted.
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), {HighlightedRole});
}

QString ShelfSectionModel::totalText() const
{
    return ByteFormat::string(m_shelf ? m_shelf->totalBytes() : 0);
}

bool ShelfSectionModel::hasShelf() const { return m_shelf && m_shelf->active(); }

QString ShelfSectionModel::activeName() const
{
    // The store may have no active shelf, just as there may be no store; both cases end in the
    // translated fallback name.
    const auto active = m_shelf ? m_shelf->active() : std::nullopt;
    return active ? active->name : tr("Shelf");
}

QString ShelfSectionModel::activeId() const
{
    const auto active = m_shelf ? m_shelf->active() : std::nullopt;
    return active ? active->id.toString(QUuid::WithoutBraces) : QString();
}

QVariantList ShelfSectionModel::shelves() const
{
    QVariantList out;
    if (!m_shelf)
        return out;
    // Ids are compared as text, so both sides must be written without braces. With no active shelf
    // this is empty and no entry is marked active, as a written id is never empty.
    const QString active = activeId();
    for (const Shelf& shelf : m_shelf->shelves()) {
        const QString id = shelf.id.toString(QUuid::WithoutBraces);
        out.append(QVariantMap{{QStringLiteral("id"), id},
                               {QStringLiteral("name"), shelf.name},
                               {QStringLiteral("count"), int(shelf.paths.size())},
                               {QStringLiteral("active"), id == active}});
    }
    return out;
}

bool ShelfSectionModel::canDelete() const
{
    return m_shelf && ShelfRules::canDelete(int(m_shelf->shelves().size()));
}

ShelfRules::ActionBar ShelfSectionModel::bar() const
{
    // Computed afresh on each call, so the four bar properties and the checks in moveHere() and
    // copyHere() follow the same rule. Without a browser no folder can receive files.
    return ShelfRules::actionBar(count(), m_browser && m_browser->canReceiveFiles(),
                                 m_browser ? m_browser->location() : QString());
}

QVariantList ShelfSectionModel::collections() const
{
    QVariantList out;
    if (!m_collections)
        return out;
    for (const FileCollection& c : m_collections->collections())
        out.append(QVariantMap{{QStringLiteral("id"), c.id.toString(QUuid::WithoutBraces)}, {QStringLiteral("name"), c.name}});
    return out;
}

QString ShelfSectionModel::editorInitial() const
{
    // Empty while the editor is closed or creating, and also when the shelf being renamed is no
    // longer in the store.
    if (!editorRenaming() || !m_shelf)
        return {};
    for (const Shelf& shelf : m_shelf->shelves())
        if (shelf.id == QUuid(m_editor))
            return shelf.name;
    return {};
}

QStringList ShelfSectionModel::existing() const
{
    return m_shelf ? m_shelf->activePathsExisting() : QStringList();
}

void ShelfSectionModel::appeared()
{
    if (m_shelf)
        m_shelf->prune();
}

void ShelfSectionModel::remove(const QString& path)
{
    if (m_shelf)
        m_shelf->remove(path);
}

void ShelfSectionModel::click(int row)
{
    // The row number comes from the view, so it is checked against the current items before it is
    // used.
    if (!m_browser || row < 0 || row >= m_items.size())
        return;
    // The Details section shows the shelf's file while the folder view stays where it is.
    m_browser->setShelfPick(m_items[row]);
    m_browser->pick(m_items[row]);
}

void ShelfSectionModel::doubleClick(int row)
{
    if (m_browser && row >= 0 && row < m_items.size())
        m_browser->revealInApp(m_items[row].path);
}

void ShelfSectionModel::select(const QString& id)
{
    // Text that does not parse as an id gives a null QUuid, which is ignored here, so the active
    // shelf stays as it is.
    if (m_shelf && !QUuid(id).isNull())
        m_shelf->activate(QUuid(id));
}

void ShelfSectionModel::requestClear()
{
    if (m_shelf)
        m_shelf->requestClear();
}

void ShelfSectionModel::requestDelete(const QString& id)
{
    if (m_shelf)
        m_shelf->requestDelete(QUuid(id));
}

void ShelfSectionModel::openEditor(const QString& target)
{
    // Opening the same target again emits nothing, so bindings such as editorInitial are not
    // evaluated anew.
    if (target == m_editor)
        return;
    m_editor = target;
    Q_EMIT editorChanged();
}

void ShelfSectionModel::closeEditor()
{
    openEditor(QString());
}

bool ShelfSectionModel::saveEditor(const QString& typed)
{
    // False keeps the sheet open: there is no store, no editor is open, or the name is empty once
    // trimmed, as with "   ".
    if (!m_shelf || m_editor.isEmpty() || !ShelfRules::canSave(typed))
        return false;
    const QString name = ShelfRules::trimmedName(typed);
    if (!editorRenaming()) {
        m_shelf->create(name);   // the new shelf becomes the active one
        closeEditor();
        return true;
    }
    // Read before closeEditor(), which empties m_editor; afterwards the id would be lost.
    const QUuid id(m_editor);
    const bool exists = std::any_of(m_shelf->shelves().cbegin(), m_shelf->shelves().cend(),
                                    [&](const Shelf& s) { return s.id == id; });
    closeEditor();
    if (!exists) {
        // Deleted while its sheet was up: storing its id as active would point at nothing.
        Q_EMIT savedMissing();
        return true;
    }
    // Saving a new name also switches to that shelf, even if another one was active when the sheet
    // opened.
    m_shelf->rename(id, name);
    m_shelf->activate(id);
    return true;
}

void ShelfSectionModel::moveHere()
{
    // The bar's state is checked again here, so a call made while the buttons are disabled does
    // nothing.
    if (m_shelf && m_browser && bar().enabled && bar().moveCopy)
        m_shelf->moveActive(m_browser->location());
}

void ShelfSectionModel::copyHere()
{
    if (!m_files || !m_browser || !bar().enabled || !bar().moveCopy)
        return;
    // Every existing file goes, also one already in the folder: the queue decides what to do with it.
    const QStringList paths = existing();
    if (!paths.isEmpty())
        m_files->copyInto(paths, m_browser->location());
}

void ShelfSectionModel::renameAll()
{
    const QStringList paths = existing();
    if (!paths.isEmpty() && m_files)
        m_files->rename(paths);
}

void ShelfSectionModel::addToCollection(const QString& id)
{
    const QStringList paths = existing();
    if (!paths.isEmpty() && m_files)
        m_files->addToCollection(id, paths);
}

// Unlike renameAll() and addToCollection(), an empty list of files is passed on as well.
void ShelfSectionModel::newCollection()
{
    // The files are read now: the prompt is answered later, when the shelf may have changed.
    if (m_files)
        m_files->newCollection(existing(), QString());
}

// Here and in drop() the store pointer is handed over as it is, null included, so ShelfDrop also
// answers for the case without a store.
bool ShelfSectionModel::takes(const QList<QUrl>& urls) const
{
    return ShelfDrop::takes(m_shelf, urls);
}

bool ShelfSectionModel::drop(const QList<QUrl>& urls)
{
    return ShelfDrop::drop(m_shelf, urls);
}

} // namespace qm

#include "moc_ShelfSectionModel.cpp"
