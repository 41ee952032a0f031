import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Window
import Quillmoor

// The main window. Its panes (sidebar, folder view, dashboard, control panel) come with their own
// screens; the window carries the menus and shows which pane the browser is on.
ApplicationWindow {
    id: root
    objectName: "mainWindow"
    width: 1440
    height: 900
    minimumWidth: 1100
    minimumHeight: 680
    visible: false
    color: "#000000"
    title: "Quillmoor"
    background: Backdrop {}

    menuBar: ShellMenuBar { id: shellMenuBar; commands: shellCommands }

    // Opens one of the menus under its title (keyboard users and tests).
    function openMenu(index) {
        const menu = shellMenuBar.menuAt(index)
        const item = shellMenuBar.itemAt(index)
        if (menu && item)
            menu.popup(item, 0, item.height)
    }

    Column {
        anchors.centerIn: parent
        spacing: 14

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Quillmoor"
            color: "#f2f2f7"
            font.pixelSize: 48
            font.weight: Font.DemiBold
            textFormat: Text.PlainText
        }
        Text {
            objectName: "paneLabel"
            anchors.horizontalCenter: parent.horizontalCenter
            color: "#8e8e93"
            font.pixelSize: 15
            textFormat: Text.PlainText
            text: mainModel.missingPath.length > 0 ? qsTr("“%1” does not exist.").arg(mainModel.missingPath)
                : mainModel.pane === "storage" ? qsTr("Storage dashboard")
                : mainModel.pane === "duplicates" ? qsTr("Duplicates")
                : mainModel.location.length > 0 ? mainModel.location
                : qsTr("Home")
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: mainModel.selectedPath.length > 0
            color: "#636366"
            font.pixelSize: 13
            textFormat: Text.PlainText
            text: mainModel.selectedPath
        }
    }

    // The stores' confirmations (clear or delete a shelf, delete a collection, name prompts).
    StorePromptSheet { }
}
