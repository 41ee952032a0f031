import QtQuick
import Quillmoor

// One symbol of the views ("eject.fill", "chart.bar.xaxis") drawn as its Material Icons glyph in a
// square of `size` points, in `color` (primary text by default). Decorative: screen readers skip
// it unless the caller gives it a name.
Text {
    id: symbol
    property string name
    property real size: 13
    property int weight: Font.Normal

    width: size
    height: size
    text: Symbols.glyph(name)
    textFormat: Text.PlainText
    font.family: Symbols.fontFamily
    font.pixelSize: size
    font.weight: weight
    color: Theme.textPrimary
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    Accessible.ignored: Accessible.name.length === 0
}
