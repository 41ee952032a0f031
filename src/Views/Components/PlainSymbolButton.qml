import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Quillmoor

// A button drawn as one symbol (a row's cancel or remove cross, a section's hide cross) in `tint`,
// primary text while hovered, with a focus ring when reached by the keyboard. `label` is its
// accessible name and tooltip.
T.AbstractButton {
    id: button
    property string symbol
    property real glyph: 11
    property int weight: Font.Normal
    property color tint: Theme.textTertiary
    property string label

    implicitWidth: Math.max(glyph + 6, 16)
    implicitHeight: implicitWidth
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: label

    contentItem: Item {
        Symbol {
            anchors.centerIn: parent
            name: button.symbol
            size: button.glyph
            weight: button.weight
            color: button.hovered ? Theme.textPrimary : button.tint
        }
    }
    background: Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: "transparent"
        border.width: 2
        border.color: Theme.focusRing
        visible: button.visualFocus
    }
    ToolTipSlot {
        shown: button.label.length > 0 && button.hovered
        text: button.label
        delay: 700
    }
}
