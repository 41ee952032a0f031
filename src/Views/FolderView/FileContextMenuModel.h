#pragma once

// The row context menu for the views (QML type `FileContextMenuModel`): entries(path) gives the
// menu of the listed item at `path` as a list of {key, label, enabled, reason, destructive, divider,
// submenu, children}; choose(path, key) runs an entry. Built on FileContextMenu over the
// application's file actions (tests hand their own). Main thread; an unknown path gives no entries.

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace qm {

class Browser;
class FileActions;

class FileContextMenuModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit FileContextMenuModel(QObject* parent = nullptr);
    explicit FileContextMenuModel(FileActions& actions, QObject* parent = nullptr);

    Q_INVOKABLE QVariantList entries(const QString& path) const;
    Q_INVOKABLE void choose(const QString& path, const QString& key);

private:
    FileActions& m_actions;
};

} // namespace qm
