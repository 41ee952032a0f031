import QtQuick
import QtQuick.Controls.Basic
import Quillmoor

// The row menu of one listed item, the one menu that rows and cells open: on a right click
// (openFor, at the pointer), from the row's "More" button and the Menu key (openAt, under an item).
// The entries come from the file actions as they are at that moment; an entry that cannot run shows
// disabled with its reason beneath. Drawn on the theme's floating surface.
FileMenuPanel {
    id: fileMenu

    property string path
    // The item the menu acts on while it is up, for its row or cell to mark; empty once it is gone.
    readonly property string markedPath: visible ? path : ""
    property var entries: []
    readonly property FileContextMenuModel model: FileContextMenuModel {}
    // The menus made for the current entries, destroyed before the next build.
    property var made: []

    function openFor(itemPath) {
        if (!prepare(itemPath))
            return
        popup()
    }

    function openAt(itemPath, anchor, x, y) {
        if (!prepare(itemPath))
            return
        popup(anchor, x, y)
    }

    function prepare(itemPath) {
        if (opened)
            close()
        path = itemPath
        entries = model.entries(itemPath)
        rebuild()
        return entries.length > 0
    }

    function choose(key) {
        const chosen = path
        close()
        model.choose(chosen, key)
    }

    function rebuild() {
        // removeItem() destroys the item (a submenu's own item too); the submenus are ours.
        while (fileMenu.count > 0)
            fileMenu.removeItem(fileMenu.itemAt(0))
        for (let i = 0; i < made.length; ++i)
            made[i].destroy()
        made = []
        fill(fileMenu, entries)
    }

    function fill(target, list) {
        for (let i = 0; i < list.length; ++i) {
            const e = list[i]
            if (e.divider) {
                target.addItem(separatorComponent.createObject(target.contentItem))
            } else if (e.submenu) {
                const sub = submenuComponent.createObject(fileMenu, { title: e.label, enabled: e.enabled })
                made.push(sub)
                fill(sub, e.children)
                target.addMenu(sub)
            } else {
                target.addItem(entryComponent.createObject(target.contentItem, { text: e.label, key: e.key, reason: e.reason,
                                                                   enabled: e.enabled, destructive: e.destructive }))
            }
        }
    }

    Component {
        id: entryComponent
        FileMenuEntry { onTriggered: fileMenu.choose(key) }
    }
    Component {
        id: separatorComponent
        FileMenuSeparator {}
    }
    Component {
        id: submenuComponent
        FileMenuPanel {}
    }
}
