import QtQuick
import Quillmoor

// The count at the end of a sidebar row: 11 points, monospaced digits, tertiary text.
Text {
    property int count
    text: Number(count).toLocaleString(Qt.locale(), "f", 0)
    textFormat: Text.PlainText
    verticalAlignment: Text.AlignVCenter
    font.pixelSize: Theme.fontFootnote
    color: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5) : Theme.textTertiary
}
