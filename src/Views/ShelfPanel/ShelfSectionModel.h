#pragma once

// The Shelf section's model: the active shelf's files as list rows (name, folder, size, the
// highlight of files just added), the toolbar's total and switcher, the editor sheet's target and
// its save, the action bar (move or copy here, rename, add to a collection) and the section's drop.
// One per section; main thread. Everything it changes goes through the shelf store, the browser or
// the file actions; it keeps only the editor's target.
//
// Saving a rename of a shelf that was deleted meanwhile renames nothing and keeps the active shelf:
// the sheet closes and savedMissing() tells the view. A drop is taken only with local files and a
// shelf to put them on (ShelfDrop), answered as a copy.

#include "ShelfRules.h"
#include "Models/FileItem.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QUrl>
#include <QUuid>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace qm {

class Browser;
class FileActions;
class CollectionStore;
class ShelfStore;

class ShelfSectionModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasItems READ hasItems NOTIFY itemsChanged)
    Q_PROPERTY(int count READ count NOTIFY itemsChanged)
    Q_PROPERTY(QString totalText READ totalText NOTIFY totalChanged)
    Q_PROPERTY(bool hasShelf READ hasShelf NOTIFY shelvesChanged)
    Q_PROPERTY(QString activeName READ activeName NOTIFY shelvesChanged)
    Q_PROPERTY(QString activeId READ activeId NOTIFY shelvesChanged)
    Q_PROPERTY(QVariantList shelves READ shelves NOTIFY shelvesChanged)   // {id, name, count, active}
    Q_PROPERTY(bool canDelete READ canDelete NOTIFY shelvesChanged)
    Q_PROPERTY(bool actionsEnabled READ actionsEnabled NOTIFY barChanged)
    Q_PROPERTY(bool moveCopyEnabled READ moveCopyEnabled NOTIFY barChanged)
    Q_PROPERTY(QString destination READ destination NOTIFY barChanged)
    Q_PROPERTY(QString moveCopyTip READ moveCopyTip NOTIFY barChanged)
    Q_PROPERTY(QVariantList collections READ collections NOTIFY collectionsChanged)   // {id, name}
    Q_PROPERTY(QString editorTarget READ editorTarget NOTIFY editorChanged)   // "", "create" or a shelf id
    Q_PROPERTY(bool editorRenaming READ editorRenaming NOTIFY editorChanged)
    Q_PROPERTY(QString editorInitial READ editorInitial NOTIFY editorChanged)

public:
    enum Role { PathRole = Qt::UserRole + 1, NameRole, FolderRole, SizeRole, HighlightedRole, ModifiedRole,
                FileSizeRole, KindRole, IsDirectoryRole, IsPackageRole };

    explicit ShelfSectionModel(QObject* parent = nullptr);
    ShelfSectionModel(ShelfStore* shelf, Browser* browser, FileActions* files, CollectionStore* collections,
                      QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool hasItems() const { return count() > 0; }
    int count() const { return int(m_rows.size()); }
    QString totalText() const;
    bool hasShelf() const;
    QString activeName() const;
    QString activeId() const;
    QVariantList shelves() const;
    bool canDelete() const;
    bool actionsEnabled() const { return bar().enabled; }
    bool moveCopyEnabled() const { return bar().moveCopy; }
    QString destination() const { return bar().destination; }
    QString moveCopyTip() const { return bar().tooltip; }
    QVariantList collections() const;
    QString editorTarget() const { return m_editor; }
    bool editorRenaming() const { return !m_editor.isEmpty() && m_editor != QLatin1String("create"); }
    QString editorInitial() const;

    // The section came on screen: vanished files are dropped (off the main thread).
    Q_INVOKABLE void appeared();
    // Rows.
    Q_INVOKABLE void remove(const QString& path);
    Q_INVOKABLE void click(int row);
    Q_INVOKABLE void doubleClick(int row);
    // Toolbar and switcher.
    Q_INVOKABLE void select(const QString& id);
    Q_INVOKABLE void requestClear();
    Q_INVOKABLE void requestDelete(const QString& id);
    // The editor sheet: "create" or a shelf id; save answers whether the sheet may close.
    Q_INVOKABLE void openEditor(const QString& target);
    Q_INVOKABLE void closeEditor();
    Q_INVOKABLE static bool canSave(const QString& typed) { return ShelfRules::canSave(typed); }
    Q_INVOKABLE static QString tintKey(const QString& typed) { return ShelfRules::tintKey(typed); }
    Q_INVOKABLE bool saveEditor(const QString& typed);
    // The action bar.
    Q_INVOKABLE void moveHere();
    Q_INVOKABLE void copyHere();
    Q_INVOKABLE void renameAll();
    Q_INVOKABLE void addToCollection(const QString& id);
    Q_INVOKABLE void newCollection();
    // The section's drop.
    Q_INVOKABLE bool takes(const QList<QUrl>& urls) const;
    Q_INVOKABLE bool drop(const QList<QUrl>& urls);

Q_SIGNALS:
    void itemsChanged();
    void totalChanged();
    void shelvesChanged();
    void barChanged();
    void collectionsChanged();
    void editorChanged();
    // A rename was saved for a shelf that no longer exists: nothing was renamed.
    void savedMissing();

private:
    struct Row {
        QString path;
        QString name;
        QString folder;
        QString size;
        QDateTime modified;
        qint64 fileSize = 0;
        int kind = 0;
        bool isDirectory = false;
        bool isPackage = false;
    };
    void rebuild();
    void highlightChanged();
    ShelfRules::ActionBar bar() const;
    QStringList existing() const;

    QPointer<ShelfStore> m_shelf;
    QPointer<Browser> m_browser;
    FileActions* m_files = nullptr;
    QPointer<CollectionStore> m_collections;
    QList<Row> m_rows;
    QList<FileItem> m_items;
    QString m_editor;
};

} // namespace qm
