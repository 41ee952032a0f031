import QtQuick
import Quillmoor

// A symbol in accent ink beside a wrapping line in the secondary colour (the account pane's "not
// available" note).
Row {
    id: note
    property string symbol
    property string text
    spacing: 10
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    Symbol {
        name: note.symbol
        size: 13
        color: Theme.accentInk
    }
    Text {
        width: note.width - 10 - 13
        text: note.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: Theme.fontBody
        color: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textSecond, 0.45) : Theme.textSecond
    }
}
