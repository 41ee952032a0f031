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
        NotificationsPane { width: column.width }
    }
    }
}
