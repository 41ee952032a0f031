import QtQuick
import Quillmoor

// The head of the review's results: the space the extra copies take, the number of groups and of extra
// copies, that the figures come from a byte-for-byte comparison, and the share of each kind of file in
// a thin bar (the filtered kind lit, the others dimmed). Read-only.
Column {
    id: hero
    property var info: ({})
    readonly property color quiet: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5) : Theme.textTertiary

    objectName: "duplicatesHero"
    spacing: 16
    Accessible.role: Accessible.StaticText
    Accessible.name: info.accessibleName ?? ""

    SectionLabel { label: qsTr("Duplicates") }
    // The figures, and the tag at their right; in a pane too narrow for both the tag goes below them.
    Item {
        id: figureLine
        readonly property bool tagBeside: figures.implicitWidth + 16 + tag.implicitWidth <= width
        width: parent.width
        height: tagBeside ? figures.implicitHeight : figures.implicitHeight + 6 + tag.implicitHeight
        Row {
            id: figures
            objectName: "duplicatesHeroFigures"
            spacing: 24
            Column {
                spacing: 1
                Text {
                    objectName: "duplicatesHeroFigure"
                    text: hero.info.figure ?? ""
                    textFormat: Text.PlainText
                    color: Theme.accentInk
                    font.pixelSize: Theme.fontHero
                    font.weight: Font.DemiBold
                    font.letterSpacing: -0.7
                }
                Text { text: qsTr("Potential savings"); textFormat: Text.PlainText; color: Theme.textSecond; font.pixelSize: Theme.fontBody }
            }
            Repeater {
                model: [[hero.info.groups ?? "", qsTr("groups")], [hero.info.extra ?? "", qsTr("extra copies")]]
                delegate: Column {
                    required property var modelData
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 2
                    spacing: 1
                    Text {
                        text: modelData[0]
                        textFormat: Text.PlainText
                        color: Theme.textPrimary
                        font.pixelSize: Theme.fontTitle2
                        font.weight: Font.DemiBold
                    }
                    Text { text: modelData[1]; textFormat: Text.PlainText; color: hero.quiet; font.pixelSize: Theme.fontFootnote }
                }
            }
        }
        Row {
            id: tag
            objectName: "duplicatesHeroTag"
            x: figureLine.tagBeside ? figureLine.width - implicitWidth : 0
            y: figureLine.tagBeside ? figures.implicitHeight - 4 - implicitHeight : figures.implicitHeight + 6
            spacing: 4
            Symbol { anchors.verticalCenter: parent.verticalCenter; name: "checkmark.seal.fill"; size: 11; color: Theme.textSecond }
            Text { text: qsTr("Byte-for-byte"); textFormat: Text.PlainText; color: Theme.textSecond; font.pixelSize: Theme.fontFootnote }
        }
    }
    // The share bar: one segment per kind, largest first, clipped to the capsule.
    Rectangle {
        width: Math.min(380, parent.width)
        height: 6
        radius: 3
        color: Theme.withAlpha(Theme.wash, 0.07)
        border.width: 1
        border.color: Theme.firmEdgeDefault
        clip: true
        Accessible.ignored: true
        Row {
            spacing: 1.5
            Repeater {
                model: hero.info.shares ?? []
                delegate: Rectangle {
                    required property var modelData
                    width: Math.max(0, 380 * modelData.fraction)
                    height: 6
                    color: modelData.color
                    opacity: modelData.opacity
                    Behavior on opacity { enabled: Theme.animate; NumberAnimation { duration: 130 } }
                }
            }
        }
    }
}
