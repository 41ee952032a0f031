import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Quillmoor

// A button drawn as its text alone (the panels' "Pause", "Clear Queue", "Undo"): `color` at rest,
// primary text while hovered, 45 % opacity when disabled, a focus ring when reached by the keyboard.
// `tip`, when set, is its tooltip.
T.AbstractButton {
    id: button
    property color color: Theme.textSecond
    property real pointSize: 11
    property int weight: Font.Normal
    property string tip

    implicitWidth: label.implicitWidth + 4
    implicitHeight: Math.max(18, label.implicitHeight + 2)
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    opacity: enabled ? 1 : 0.45
    Accessible.role: Accessible.Button
    Accessible.name: text

    contentItem: Text {
        id: label
        text: button.text
        textFormat: Text.PlainText
        font.pixelSize: Math.round(button.pointSize)
        font.weight: button.weight
        color: button.hovered && button.enabled ? Theme.textPrimary : button.color
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        anchors.fill: parent
        anchors.margins: -2
        radius: 4
        color: "transparent"
        border.width: 2
        border.color: Theme.focusRing
        visible: button.visualFocus
    }
    ToolTipSlot {
        shown: button.tip.length > 0 && button.hovered
        text: button.tip
        delay: 700
    }
}
