import QtQuick
import QtQuick.Controls.Basic
import Quillmoor

// A plain dark push button for the shell's own windows.
Button {
    id: control
    implicitHeight: 28
    leftPadding: 12
    rightPadding: 12
    font.pixelSize: Theme.fontBody
    font.weight: Font.Medium
    FocusRing { spread: 2; radius: 8 }
    contentItem: Text {
        text: control.text
        font: control.font
        color: control.enabled ? Theme.textPrimary : Theme.textDisabled
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        textFormat: Text.PlainText
    }
    background: Rectangle {
        radius: 6
        color: control.down ? Theme.pressed : control.hovered ? Theme.controlHover : Theme.control
        border.color: Theme.firmEdgeDefault
    }
}
