import QtQuick
import QtQuick.Controls.Basic
import Quillmoor

// The row context menu of one listed item. Rows and cells call open(path) on a secondary click
// (and the row's "More" button); the entries are built from the browser's state at that moment.
Menu {
    id: menu

    property string path
    property var entries: []
    readonly property FileContextMenuModel model: FileContextMenuModel {}

    function openFor(itemPath) {
        path = itemPath
        entries = model.entries(itemPath)
        rebuild()
        popup()
    }

    function rebuild() {
        while (menu.count > 0)
            menu.takeItem(0).destroy()
        fill(menu, entries)
    }

    function fill(target, list) {
        for (let i = 0; i < list.length; ++i) {
            const e = list[i]
            if (e.divider) {
                target.addItem(separatorComponent.createObject(target.contentItem))
            } else if (e.submenu) {
                const sub = submenuComponent.createObject(menu, { title: e.label })
                fill(sub, e.children)
                target.addMenu(sub)
            } else {
                target.addItem(entryComponent.createObject(target.contentItem, { text: e.label, key: e.key,
                                                                       enabled: e.enabled, destructive: e.destructive }))
            }
        }
    }

    Component {
        id: entryComponent
        MenuItem {
            property string key
            property bool destructive: false
            palette.windowText: destructive ? Theme.destructiveTint : Theme.textPrimary
            Accessible.name: text
            onTriggered: menu.model.choose(menu.path, key)
        }
    }
    Component { id: separatorComponent; MenuSeparator {} }
    Component { id: submenuComponent; Menu {} }
}
