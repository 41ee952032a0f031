import QtQuick
import QtQuick.Controls.Basic

// A plain dark push button for the shell's own windows.
Button {
    id: control
    implicitHeight: 28
    leftPadding: 12
    rightPadding: 12
    font.pixelSize: 12
    font.weight: Font.Medium
    contentItem: Text {
        text: control.text
        font: control.font
        color: control.enabled ? "#f2f2f7" : "#6c6c70"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        textFormat: Text.PlainText
    }
    background: Rectangle {
        radius: 6
        color: control.down ? "#48484a" : control.hovered ? "#3a3a3c" : "#2c2c2e"
        border.color: Qt.rgba(1, 1, 1, 0.12)
    }
}
