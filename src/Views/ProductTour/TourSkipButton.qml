import QtQuick
import QtQuick.Templates as T
import Quillmoor

// The tour card's quiet Skip control: an "esc" keycap and "Skip tour", brighter under the pointer.
// Escape itself is the overlay's; Tab reaches this control and shows its focus.
T.Button {
    id: skip
    text: qsTr("Skip tour")
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    padding: 0
    Accessible.role: Accessible.Button
    Accessible.name: text
    readonly property color quiet: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5) : Theme.textTertiary

    contentItem: Row {
        spacing: 6
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: cap.implicitWidth + 8
            height: cap.implicitHeight + 3
            radius: 4
            color: "transparent"
            border.width: 1
            border.color: Theme.firmEdgeDefault
            Text {
                id: cap
                anchors.centerIn: parent
                text: "esc"
                textFormat: Text.PlainText
                font.pixelSize: Theme.fontCaption - 1
                font.weight: Font.Medium
                color: skip.quiet
            }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: skip.text
            textFormat: Text.PlainText
            font.pixelSize: Theme.fontFootnote
            color: skip.hovered ? Theme.textSecond : skip.quiet
            Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.OutCubic } }
        }
    }
    background: Rectangle {
        anchors.fill: parent
        anchors.margins: -3
        radius: 6
        color: "transparent"
        border.width: 2
        border.color: Theme.focusRing
        visible: skip.visualFocus
    }
}
