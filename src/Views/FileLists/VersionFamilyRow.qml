import QtQuick
import QtQuick.Controls
import Quillmoor

// One family of the "Version families" card: its name, number of versions, size (and, when
// `detailed`, what keeping only the newest would free), its chain of orbs and its newest file, beside
// the chain or under it when `stacked`. The folder is the tooltip. Names are plain text.
Rectangle {
    id: row
    property var family: ({})
    property bool detailed: false
    property bool stacked: false
    property real diameter: 16
    signal reveal(string path)
    readonly property color tertiary: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5) : Theme.textTertiary

    radius: 14
    color: Theme.withAlpha(Theme.wash, hover.hovered ? 0.07 : 0.04)
    border.width: 1
    border.color: Theme.withAlpha(Theme.wash, 0.07)
    PlainToolTip {
        visible: hover.hovered
        text: row.family.directory || ""
        delay: 600
    }
    HoverHandler { id: hover }

    Column {
        x: 12
        width: row.width - 24
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        Row {
            width: parent.width
            spacing: 8
            Text {
                id: stem
                width: Math.min(implicitWidth, parent.width - count.width - size.width - (saving.visible ? saving.width : 0) - 32)
                text: row.family.stem || ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Theme.textPrimary
                font.pixelSize: Theme.fontBody; font.weight: Font.Medium
            }
            Text { id: count; text: row.family.versions || ""; textFormat: Text.PlainText; color: row.tertiary; font.pixelSize: Theme.fontCaption; anchors.baseline: stem.baseline }
            Item { width: Math.max(8, parent.width - stem.width - count.width - size.width - (saving.visible ? saving.width + 8 : 0) - 24); height: 1 }
            Text {
                id: saving
                visible: row.detailed && (row.family.saving || "").length > 0
                text: row.family.saving || ""
                textFormat: Text.PlainText
                color: row.tertiary
                font.pixelSize: Theme.fontCaption
                anchors.baseline: stem.baseline
            }
            Text { id: size; text: row.family.bytes || ""; textFormat: Text.PlainText; color: Theme.accentInk; font.pixelSize: Theme.fontBody; font.weight: Font.DemiBold; anchors.baseline: stem.baseline }
        }
        Row {
            width: parent.width
            spacing: 12
            FamilyChain {
                id: chain
                family: row.family
                diameter: row.diameter
                width: implicitWidth; height: implicitHeight
                onReveal: path => row.reveal(path)
            }
            Text {
                visible: !row.stacked
                anchors.verticalCenter: chain.verticalCenter
                width: Math.max(0, parent.width - chain.width - 12)
                text: row.family.newest || ""
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                color: Theme.textSecond
                font.pixelSize: Theme.fontCaption
            }
        }
        Text {
            visible: row.stacked
            width: parent.width
            text: row.family.newest || ""
            textFormat: Text.PlainText
            elide: Text.ElideMiddle
            color: Theme.textSecond
            font.pixelSize: Theme.fontCaption
        }
    }
}
