import QtQuick
import QtQuick.Controls.Basic
import Quillmoor

// The menus of the command table. Titles and enabled states are read again whenever the commands
// report a change, and when a menu opens. A menu's items are made the first time it opens: the bar
// shows only the titles until then. From the keyboard, Alt and a title's underlined letter open its
// menu, F10 the first one; the arrows then walk the items and the menus.
MenuBar {
    id: bar
    property var commands

    // Opens the menu at `index` as a click on its title does, so the bar's own arrows then work.
    function openMenu(index) {
        const item = bar.itemAt(index)
        if (item)
            item.triggered()
    }

    // A menu that closes while the pointer rests on its title, with no press on a title since it
    // opened (Escape there), leaves the bar half in its menu mode: the next click on that title would
    // only end the mode, and pointing at another title would open its menu for the click to close
    // again. The title is triggered once more here, which ends the mode and opens nothing. A click on
    // the title that closes the menu ends the mode itself.
    property int titlePresses: 0
    delegate: MenuBarItem {
        onPressedChanged: if (pressed) ++bar.titlePresses
    }
    function settle(menu, pressesAtOpen) {
        let title = null
        for (let i = 0; i < bar.count; ++i) {
            if (bar.itemAt(i) && bar.itemAt(i).menu === menu)
                title = bar.itemAt(i)
        }
        if (!title || !title.hovered || !title.enabled)
            return
        Qt.callLater(function () {
            if (bar.titlePresses !== pressesAtOpen)
                return
            for (let i = 0; i < bar.count; ++i) {
                if (bar.menuAt(i) && bar.menuAt(i).visible)
                    return
            }
            title.triggered()
        })
    }

    Shortcut {
        objectName: "menuBarShortcut"
        sequence: "F10"
        context: Qt.WindowShortcut
        onActivated: bar.openMenu(0)
    }

    palette.window: Theme.bar
    palette.windowText: Theme.textPrimary
    palette.base: Theme.floating
    palette.text: Theme.textPrimary
    palette.buttonText: Theme.textPrimary
    palette.highlight: Theme.accent
    palette.highlightedText: Theme.onAccent
    palette.mid: Theme.panelHover
    palette.dark: Theme.panelHover
    palette.light: Theme.panelDeep
    palette.button: Theme.bar

    background: Rectangle { color: Theme.bar; implicitHeight: 28 }

    Component {
        id: menuComponent
        Menu {
            id: menu
            // The command table's entries of this menu ({key, separatorBefore}), made into items
            // when it first opens.
            property var entries: []
            property bool filled: false
            function fill() {
                if (filled)
                    return
                filled = true
                for (let j = 0; j < entries.length; ++j) {
                    if (entries[j].separatorBefore && j > 0)
                        menu.addItem(separatorComponent.createObject(menu.contentItem))
                    menu.addItem(itemComponent.createObject(menu.contentItem, { key: entries[j].key }))
                }
            }
            width: 330
            topPadding: 5
            bottomPadding: 5
            onAboutToShow: {
                fill()
                bar.commands.refresh()
            }
            // The presses on the bar's titles when it opened, for settle().
            property int pressesAtOpen: 0
            onOpened: pressesAtOpen = bar.titlePresses
            onClosed: bar.settle(menu, pressesAtOpen)
            background: Rectangle {
                implicitWidth: 330
                color: Theme.floating
                radius: 8
                border.color: Theme.firmEdgeDefault
            }
        }
    }
    Component {
        id: separatorComponent
        MenuSeparator {
            contentItem: Rectangle { implicitWidth: 300; implicitHeight: 1; color: Theme.firmEdgeSubtle }
        }
    }
    Component {
        id: itemComponent
        MenuItem {
            id: item
            property string key
            readonly property int revision: bar.commands ? bar.commands.revision : 0
            text: revision >= 0 ? bar.commands.title(key) : ""
            enabled: revision >= 0 && bar.commands.isEnabled(key)
            onTriggered: bar.commands.trigger(key)
            implicitHeight: 28
            leftPadding: 12
            rightPadding: 12
            background: Rectangle {
                anchors.fill: parent
                anchors.leftMargin: 5
                anchors.rightMargin: 5
                radius: 5
                color: item.highlighted && item.enabled ? Theme.accent : "transparent"
            }
            contentItem: Item {
                implicitWidth: label.implicitWidth + keys.implicitWidth + 40
                implicitHeight: 22
                Text {
                    id: label
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: item.text
                    textFormat: Text.PlainText
                    color: item.enabled ? Theme.textPrimary : Theme.textDisabled
                    font.pixelSize: Theme.fontCallout
                }
                Text {
                    id: keys
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: bar.commands.shortcutText(item.key)
                    textFormat: Text.PlainText
                    color: item.enabled ? Theme.textSecond : Theme.textQuaternary
                    font.pixelSize: Theme.fontBody
                }
            }
        }
    }

    Component.onCompleted: {
        if (!commands)
            return
        const menus = commands.menus
        for (let i = 0; i < menus.length; ++i)
            bar.addMenu(menuComponent.createObject(bar, { title: "&" + menus[i].title, entries: menus[i].items }))   // Alt+its first letter
    }
}
