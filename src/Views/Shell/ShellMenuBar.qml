import QtQuick
import QtQuick.Controls.Basic

// The menus of the command table. Titles and enabled states are read again whenever the commands
// report a change, and when a menu opens.
MenuBar {
    id: bar
    property var commands

    palette.window: "#1c1c1e"
    palette.windowText: "#f2f2f7"
    palette.base: "#1c1c1e"
    palette.text: "#f2f2f7"
    palette.buttonText: "#f2f2f7"
    palette.highlight: "#0a84ff"
    palette.highlightedText: "#ffffff"
    palette.mid: "#3a3a3c"
    palette.dark: "#3a3a3c"
    palette.light: "#2c2c2e"
    palette.button: "#1c1c1e"

    background: Rectangle { color: "#1c1c1e"; implicitHeight: 28 }

    Component {
        id: menuComponent
        Menu {
            width: 330
            topPadding: 5
            bottomPadding: 5
            onAboutToShow: bar.commands.refresh()
            background: Rectangle {
                implicitWidth: 330
                color: "#232326"
                radius: 8
                border.color: Qt.rgba(1, 1, 1, 0.10)
            }
        }
    }
    Component {
        id: separatorComponent
        MenuSeparator {
            contentItem: Rectangle { implicitWidth: 300; implicitHeight: 1; color: Qt.rgba(1, 1, 1, 0.10) }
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
                color: item.highlighted && item.enabled ? "#0a84ff" : "transparent"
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
                    color: item.enabled ? "#f2f2f7" : "#6c6c70"
                    font.pixelSize: 13
                }
                Text {
                    id: keys
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: bar.commands.shortcutText(item.key)
                    textFormat: Text.PlainText
                    color: item.enabled ? "#8e8e93" : "#545458"
                    font.pixelSize: 12
                }
            }
        }
    }

    Component.onCompleted: {
        if (!commands)
            return
        const menus = commands.menus
        for (let i = 0; i < menus.length; ++i) {
            const menu = menuComponent.createObject(bar, { title: menus[i].title })
            const items = menus[i].items
            for (let j = 0; j < items.length; ++j) {
                if (items[j].separatorBefore && j > 0)
                    menu.addItem(separatorComponent.createObject(menu.contentItem))
                menu.addItem(itemComponent.createObject(menu.contentItem, { key: items[j].key }))
            }
            bar.addMenu(menu)
        }
    }
}
