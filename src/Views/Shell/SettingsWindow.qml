import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Window
import Quillmoor

// The settings window. Its panes come with their own screens; it already carries the support links.
Window {
    id: root
    objectName: "settingsWindow"
    width: 720
    height: 520
    minimumWidth: 560
    minimumHeight: 400
    color: "#1c1c1e"
    title: qsTr("Settings")

    // Escape closes the window, as it does a dialog; so do the desktop's close keys (Ctrl+W).
    Shortcut {
        objectName: "closeShortcut"
        sequences: [StandardKey.Cancel, StandardKey.Close]
        context: Qt.WindowShortcut
        onActivated: root.close()
    }

    Flickable {
        anchors.fill: parent
        contentHeight: column.height + 56
        clip: true
    Column {
        id: column
        x: 28
        y: 28
        width: root.width - 56
        spacing: 16

        Text {
            text: qsTr("Settings")
            color: "#f2f2f7"
            font.pixelSize: 22
            font.weight: Font.DemiBold
            textFormat: Text.PlainText
        }
        Rectangle { width: parent.width; height: 1; color: "#2c2c2e" }
        Text {
            text: qsTr("Support")
            color: "#8e8e93"
            font.pixelSize: 12
            font.weight: Font.Medium
            textFormat: Text.PlainText
        }
        Row {
            spacing: 10
            ShellButton { text: qsTr("Contact Support…"); onClicked: SupportLinks.openContactPage() }
            ShellButton { text: qsTr("Website"); onClicked: SupportLinks.openWebsite() }
            CopyAddressPill { anchors.verticalCenter: parent.verticalCenter }
        }
        Rectangle { width: parent.width; height: 1; color: "#2c2c2e" }
        Text {
            text: qsTr("Notifications")
            color: "#8e8e93"
            font.pixelSize: 12
            font.weight: Font.Medium
            textFormat: Text.PlainText
        }
        // The notices' switches; turning a storage alert on arms it (the program follows the setting).
        Repeater {
            objectName: "noticeSwitches"
            model: [
                { key: "alertNewFiles", title: qsTr("New files in a folder") },
                { key: "alertLargeFile", title: qsTr("Large files") },
                { key: "alertFastGrowth", title: qsTr("Fast-growing folders") },
                { key: "alertOldDownloads", title: qsTr("Old downloads") },
                { key: "alertFullTrash", title: qsTr("Full Trash") },
                { key: "alertDupGrew", title: qsTr("More duplicates") },
                { key: "alertNotOpened", title: qsTr("Old files") },
                { key: "alertInstallers", title: qsTr("Installers") },
                { key: "alertDiskFaster", title: qsTr("Disk filling faster than usual") },
                { key: "alertCategoryGrowth", title: qsTr("A kind of file is growing") },
                { key: "alertScreenshots", title: qsTr("Screenshots") },
                { key: "alertDesktopClutter", title: qsTr("Loose files") },
                { key: "alertTrashSoon", title: qsTr("Trash about to be emptied") },
                { key: "alertWeekly", title: qsTr("Weekly summary") },
                { key: "notifyJobsDone", title: qsTr("Long copies, moves and extractions") },
                { key: "notifyDuplicateScan", title: qsTr("Duplicate scans") },
                { key: "playDoneSound", title: qsTr("Play a sound") },
                { key: "lowSpaceAlert", title: qsTr("Warn me when the disk is almost full") }
            ]
            delegate: Item {
                required property var modelData
                width: column.width
                height: 30
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData.title
                    color: "#f2f2f7"
                    font.pixelSize: 13
                    textFormat: Text.PlainText
                }
                Switch {
                    objectName: "notice_" + modelData.key
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    checked: AppSettings[modelData.key]
                    onToggled: AppSettings[modelData.key] = checked
                    Accessible.name: modelData.title
                    Accessible.role: Accessible.CheckBox
                }
            }
        }
    }
    }
}
