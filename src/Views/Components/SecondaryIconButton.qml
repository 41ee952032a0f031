import QtQuick
import QtQuick.Templates as T
import Quillmoor

// The pane's round icon button, 30 points across: one symbol at 12 points on the control disc with a
// firm outline (lighter under the pointer, easing with the hover motion); `active` (its function is
// on) draws the symbol in the accent ink. `label`, when given, is its accessible name; it shows no
// tooltip of its own. Shuffle in the folder header's action row, and the details section's favourite,
// reveal and tempo buttons. Glass is never in use here, so the drawn disc is its only face.
T.AbstractButton {
    id: button
    property string symbol
    property bool active: false
    property string label
    property bool previewHover: false   // the gallery's hovered state without a pointer

    readonly property bool lit: (hovered || previewHover) && enabled

    implicitWidth: 30
    implicitHeight: 30
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    opacity: enabled ? 1 : 0.45
    Accessible.role: Accessible.Button
    Accessible.name: label

    background: Item {
        Rectangle {
            objectName: "iconButtonDisc"
            anchors.fill: parent
            radius: width / 2
            color: button.lit ? Theme.controlHover : Theme.control
            border.width: 1
            border.color: Theme.firmEdgeDefault
            Behavior on color {
                enabled: Theme.animate
                ColorAnimation { duration: Theme.motionHover; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeOut }
            }
        }
        Rectangle {
            anchors.fill: parent
            anchors.margins: -2
            radius: width / 2
            color: "transparent"
            border.width: 2
            border.color: Theme.focusRing
            visible: button.visualFocus
        }
    }
    contentItem: Item {
        Symbol {
            objectName: "iconButtonSymbol"
            anchors.centerIn: parent
            name: button.symbol
            size: 12
            weight: Font.Medium
            color: button.active ? Theme.accentInk : Theme.textSecond
        }
    }
}
