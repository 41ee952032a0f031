import QtQuick
import Quillmoor

// A short label in a capsule beside a card's title: the text at 11.5 medium in `tint` (or the
// secondary text colour), padded 11 across and 5 down, over the tint at 0.14 without an edge, or
// over white at 0.07 with a faint white edge. It keeps its own size: a holder that stretches or
// squeezes it changes neither the capsule nor the text.
Item {
    id: pill
    property string text: ""
    property var tint: undefined // a colour, or undefined for none
    property color ink: Theme.textSecond // the untinted text's colour (a card over a light wash passes its own)
    readonly property bool tinted: tint !== undefined && tint !== null
    readonly property var capsuleLook: TileRules.pillCapsule(tinted)

    implicitWidth: label.implicitWidth + 22
    implicitHeight: label.implicitHeight + 10
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    Rectangle {
        objectName: "tilePillCapsule"
        width: pill.implicitWidth
        height: pill.implicitHeight
        radius: height / 2
        color: pill.tinted ? Theme.withAlpha(pill.tint, pill.capsuleLook.fill) : Theme.withAlpha(Theme.wash, pill.capsuleLook.fill)
        border.width: 1
        border.color: Theme.withAlpha(Theme.wash, pill.capsuleLook.edge)
        Text {
            id: label
            objectName: "tilePillText"
            x: 11; y: 5
            text: pill.text
            textFormat: Text.PlainText
            font.pixelSize: Math.round(11.5) // whole pixels only
            font.weight: Font.Medium
            color: pill.tinted ? pill.tint : pill.ink
            Accessible.ignored: true
        }
    }
}
