import QtQuick
import Quillmoor

// A card's headline, very large: a figure ("figure") in bold digits with a lit edge over a soft glow,
// or a word ("letters") drawn as faint glyph outlines with a lit edge.
Item {
    id: numeral
    property string text: ""
    property real size: 64
    property string kind: "figure"
    implicitWidth: kind === "figure" ? front.implicitWidth : letters.measured.width
    implicitHeight: kind === "figure" ? front.implicitHeight : letters.measured.height

    NumeralFieldItem {
        visible: numeral.kind === "figure"
        x: -3 * numeral.size; y: -3 * numeral.size
        width: numeral.implicitWidth + 6 * numeral.size
        height: numeral.implicitHeight + 6 * numeral.size
        Accessible.ignored: true
    }
    RollingText {
        visible: numeral.kind === "figure"
        x: -1; y: -1
        text: numeral.text
        color: Theme.withAlpha(Theme.accentBright, 0.5)
        font.pixelSize: numeral.size
        font.weight: Font.Bold
        Accessible.ignored: true
    }
    RollingText {
        id: front
        visible: numeral.kind === "figure"
        text: numeral.text
        color: Theme.accent
        font.pixelSize: numeral.size
        font.weight: Font.Bold
    }
    LettersItem {
        id: letters
        visible: numeral.kind === "letters"
        x: -numeral.size; y: -numeral.size
        width: measured.width + 2 * numeral.size
        height: measured.height + 2 * numeral.size
        text: numeral.text
        fontSize: numeral.size
        Accessible.ignored: true
    }
}
