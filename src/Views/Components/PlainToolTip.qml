import QtQuick
import QtQuick.Controls.Basic as Basic
import Quillmoor

// The program's tooltip: light text on the dark floating surface, and always plain text. A tooltip
// often carries a file's name or a path, and Qt's own tooltip reads any text that looks like markup
// as rich text (a file named "<b>x" would show bold), so the text item here never interprets it.
// Use it as a child of the item it explains: `PlainToolTip { visible: hover.hovered; text: path }`.
// Main thread, like every view; it cannot fail.
Basic.ToolTip {
    id: tip
    delay: 600
    padding: 7
    horizontalPadding: 9
    font.pixelSize: Theme.fontFootnote

    contentItem: Text {
        objectName: "plainToolTipText"
        text: tip.text
        textFormat: Text.PlainText
        font: tip.font
        color: Theme.textPrimary
        wrapMode: Text.Wrap
    }
    background: Rectangle {
        radius: 6
        color: Theme.floating
        border.width: 1
        border.color: Theme.firmEdgeDefault
    }
}
