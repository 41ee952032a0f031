import QtQuick
import QtQuick.Controls
import Quillmoor

// How a figure was obtained ("exact", "observed", "inferred", "estimated", "guessed", "computed"): a
// capsule with the confidence's symbol and, in the full form, its wording (`note` when given, else the
// confidence's label). The compact form shows the symbol alone and the wording as its tooltip. Never
// truncated or wrapped; an unknown confidence shows nothing.
Item {
    id: tag
    property string confidence: "exact"
    property string note: ""
    property bool compact: false
    readonly property var face: TileRules.provenance(confidence, note, compact)
    readonly property string wording: face.wording || ""
    readonly property color ink: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5) : Theme.textTertiary

    visible: face.symbol !== undefined
    implicitWidth: row.implicitWidth + 2 * (compact ? 5 : 6)
    implicitHeight: row.implicitHeight + 4
    width: implicitWidth
    height: implicitHeight
    Accessible.role: Accessible.StaticText
    Accessible.name: wording

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Theme.control
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        Symbol {
            objectName: "provenanceSymbol"
            name: tag.face.symbol || ""
            size: tag.compact ? 10 : 8.5
            weight: Font.DemiBold
            color: tag.ink
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            objectName: "provenanceWording"
            visible: !tag.compact
            text: tag.wording
            textFormat: Text.PlainText
            font.pixelSize: Theme.fontCaption
            color: tag.ink
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    HoverHandler { id: tagHover }
    PlainToolTip {
        visible: tag.compact && tagHover.hovered && tag.wording.length > 0
        delay: 600
        text: tag.compact ? tag.wording : ""
    }
}
