#pragma once

// The row context menu for the views (QML type `FileContextMenuModel`): entries(path) gives the
// menu of the listed item at `path` as a list of {key, label, enabled, destructive, divider,
// submenu, children}; choose(path, key) runs an entry. Built on FileContextMenu over the window's
// browser and the shared folder-view services. Main thread; an unknown path gives no entries.

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace qm {

class Browser;
struct FolderViewServices;

class FileContextMenuModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit FileContextMenuModel(QObject* parent = nullptr);
    FileContextMenuModel(Browser& browser, FolderViewServices& services, QObject* parent = nullptr);

    Q_INVOKABLE QVariantList entries(const QString& path) const;
    Q_INVOKABLE void choose(const QString& path, const QString& key);

private:
    Browser& m_browser;
    FolderViewServices& m_services;
};

} // namespace qm
