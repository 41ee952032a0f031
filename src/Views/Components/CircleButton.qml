import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Quillmoor

// The round icon button of the whole interface: one symbol in a circle of `size` points. A plain
// button shows only its symbol in `tint` at rest, and while hovered a control-hover disc with the
// symbol in primary text; a filled button is an accent disc with the symbol in the on-accent colour.
// The hover look eases in over 0.12 s (fixed, like the platform's own). `label`, when given, is the
// tooltip and the accessible name.
T.AbstractButton {
    id: button
    property string symbol
    property real size: 24
    property real glyph: 11
    property bool filled: false
    property color tint: Theme.secondaryText
    property string label
    property bool previewHover: false // the gallery's hovered state without a pointer

    readonly property bool lit: hovered || previewHover

    implicitWidth: size
    implicitHeight: size
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: label

    background: Item {
        SurfaceShape {
            anchors.fill: parent
            radius: -1
            visible: button.filled
            fill: Theme.accentFill
            direction: Theme.accentFillDiagonal ? SurfaceShape.Diagonal : SurfaceShape.Vertical
        }
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: Theme.controlHover
            opacity: !button.filled && button.lit ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }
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
            anchors.centerIn: parent
            name: button.symbol
            size: button.glyph
            weight: button.filled ? Font.DemiBold : Font.Medium
            color: button.filled ? Theme.onAccent : button.lit ? Theme.textPrimary : button.tint
            Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.OutCubic } }
        }
    }

    ToolTipSlot {
        shown: button.label.length > 0 && button.hovered
        text: button.label
        delay: 700
    }
}
