import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Window

// The panel under the tray item. It fades in while dropping 8 px into place, fades out over 0.12 s
// when closing, and Escape closes it. The compact dashboard comes with the dashboard screens.
Window {
    id: panel
    objectName: "menuBarPanel"
    width: 1030
    height: 860
    color: "transparent"
    property bool closing: false
    signal cancelled()

    Shortcut {
        sequence: "Escape"
        onActivated: panel.cancelled()
    }

    Rectangle {
        id: body
        width: parent.width
        height: parent.height
        radius: 14
        color: "#161618"
        border.color: Qt.rgba(1, 1, 1, 0.10)
        opacity: 0
        y: -8
        states: [
            State { name: "open"; when: !panel.closing && panel.visible; PropertyChanges { target: body; opacity: 1; y: 0 } },
            State { name: "closing"; when: panel.closing; PropertyChanges { target: body; opacity: 0; y: 0 } }
        ]
        transitions: [
            Transition { to: "open"; NumberAnimation { properties: "opacity,y"; duration: 160; easing.type: Easing.OutCubic } },
            Transition { to: "closing"; NumberAnimation { properties: "opacity"; duration: 120 } }
        ]

        Text {
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.margins: 20
            text: "Quillmoor"
            color: "#f2f2f7"
            font.pixelSize: 20
            font.weight: Font.DemiBold
            textFormat: Text.PlainText
        }
        Row {
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 18
            spacing: 8
            ShellButton { text: qsTr("Open Quillmoor"); onClicked: menuBarController.openMainWindow() }
            ShellButton { text: qsTr("Settings…"); onClicked: menuBarController.openSettings() }
        }
    }
}
