import QtQuick
import Quillmoor

// The list row of the dashboard cards: a rounded glass strip with an optional two-digit position
// number, a leading glow dot (or a symbol, when one is named), a title with an optional detail line and a right-aligned value. Lit
// rows glow; hovering brightens the strip. The title and detail end before the value (cut at the end).
Item {
    id: row
    property int number: -1 // below 0: no number column
    property string title: ""
    property string detail: ""
    property string value: ""
    property bool lit: false
    property bool good: false
    property string tag: "" // the provenance tag beside the value
    property string symbol: "" // drawn in place of the glow dot when set
    // How the value was obtained, by its name ("observed", "estimated", ...): its provenance tag stands
    // beside the value; an exact value (and an empty or unknown name) carries none.
    property string confidence: ""
    // Room kept free at the trailing end besides the value (for a control the card lays over the row).
    property real trailingRoom: 0
    // Lines the title may wrap onto (1: one line, cut at the end), the glow dot's size and strength,
    // and the detail line's colour; the defaults are the plain list row's.
    property int titleLines: 1
    property real dotDiameter: 7
    property real dotStrength: lit ? 1 : 0.6
    // The dot's frame width: above 0 the dot is centred in a frame that wide and 28 high, so the title
    // starts at the same place whatever the dot's size; 0 keeps the dot's own square.
    property real dotFrame: 0
    property color detailColor: Theme.textTertiary
    // The title's and the value's ink; a card over a light wash passes its own.
    property color titleColor: Theme.textPrimary
    property color valueColor: lit ? Theme.textPrimary : Theme.textSecond
    implicitHeight: 44
    readonly property bool hovered: hover.hovered

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: Theme.withAlpha(Theme.wash, row.hovered ? 0.07 : (row.lit ? 0.055 : 0.035))
        border.width: 1
        border.color: Theme.withAlpha(Theme.wash, row.lit ? 0.12 : 0.06)
    }
    Row {
        id: lead
        anchors.left: parent.left; anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
        Text {
            objectName: "rowNumber"
            visible: row.number >= 0
            width: 22
            text: row.number >= 0 ? TileKit.rowNumber(row.number) : ""
            color: Theme.textTertiary
            font.pixelSize: Theme.fontFootnote; font.weight: Font.Medium
            anchors.verticalCenter: parent.verticalCenter
        }
        Item {
            objectName: "rowDotFrame"
            visible: row.symbol.length === 0
            width: row.dotFrame > 0 ? row.dotFrame : row.dotDiameter
            height: row.dotFrame > 0 ? 28 : row.dotDiameter
            anchors.verticalCenter: parent.verticalCenter
            GlowDot { objectName: "rowDot"; diameter: row.dotDiameter; good: row.good; strength: row.dotStrength; anchors.centerIn: parent }
        }
        Symbol {
            objectName: "rowSymbol"
            visible: row.symbol.length > 0
            name: row.symbol
            size: 12
            color: row.lit ? Theme.accentInk : Theme.textSecond
            anchors.verticalCenter: parent.verticalCenter
        }
        Column {
            id: texts
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, (trail.width > 0 ? trail.x - 8 : row.width - 12) - row.trailingRoom - lead.x - x)
            Text {
                objectName: "rowTitle"
                width: Math.min(implicitWidth, texts.width)
                text: row.title; textFormat: Text.PlainText; elide: Text.ElideRight
                wrapMode: row.titleLines > 1 ? Text.WordWrap : Text.NoWrap
                maximumLineCount: Math.max(1, row.titleLines)
                color: row.titleColor; font.pixelSize: Theme.fontCallout; font.weight: Font.Medium
            }
            Text {
                objectName: "rowDetail"
                visible: row.detail.length > 0
                width: Math.min(implicitWidth, texts.width)
                text: row.detail; textFormat: Text.PlainText; elide: Text.ElideRight
                color: row.detailColor; font.pixelSize: Theme.fontFootnote
            }
        }
    }
    Row {
        id: trail
        anchors.right: parent.right; anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        Rectangle {
            visible: row.tag.length > 0
            anchors.verticalCenter: parent.verticalCenter
            width: tagText.implicitWidth + 10; height: 16; radius: 8
            color: Theme.withAlpha(Theme.wash, 0.07)
            Text { id: tagText; anchors.centerIn: parent; text: row.tag; color: Theme.textSecond; font.pixelSize: Theme.fontCaption; font.weight: Font.DemiBold }
        }
        ProvenanceTag {
            id: provenance
            objectName: "glassRowProvenance"
            visible: row.confidence.length > 0 && row.confidence !== "exact" && provenance.face.symbol !== undefined
            confidence: row.confidence
            compact: false
            anchors.verticalCenter: parent.verticalCenter
        }
        Text { text: row.value; textFormat: Text.PlainText; objectName: "rowValue"; color: row.valueColor; font.pixelSize: Theme.fontCallout; font.weight: Font.DemiBold; anchors.verticalCenter: parent.verticalCenter }
    }
    HoverHandler { id: hover }
}
