import QtQuick
import Quillmoor

// The shape of a list while it has nothing to list: numbered glass rows, each with a dim glow dot
// and two blank bars where the text would be. At least one row; the stack's opacity follows
// `strength` (0.35 gives 0.55). Hidden from accessibility; no pointer reactions.
Column {
    id: ghosts
    property int count: 3
    property real rowHeight: 44
    property real strength: 0.35
    spacing: 8
    opacity: TileRules.ghostOpacity(strength)
    Accessible.ignored: true
    enabled: false

    Repeater {
        model: TileRules.ghostRows(ghosts.count)
        delegate: Item {
            required property var modelData
            width: ghosts.width
            height: ghosts.rowHeight
            GlassRowPlate { anchors.fill: parent; corner: 14 }
            Row {
                x: 10
                spacing: 10
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    objectName: "ghostNumber"
                    width: 22
                    text: modelData.number
                    font.pixelSize: Theme.fontFootnote
                    font.weight: Font.Medium
                    color: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5) : Theme.textTertiary
                    anchors.verticalCenter: parent.verticalCenter
                }
                Item {
                    width: 28; height: 28
                    GlowDot { anchors.centerIn: parent; diameter: 7; strength: 0.4 }
                }
                Column {
                    spacing: 5
                    anchors.verticalCenter: parent.verticalCenter
                    Rectangle { objectName: "ghostBar"; width: modelData.firstBar; height: 7; radius: 3.5; color: Theme.withAlpha(Theme.wash, 0.1) }
                    Rectangle { width: modelData.secondBar; height: 5; radius: 2.5; color: Theme.withAlpha(Theme.wash, 0.06) }
                }
            }
        }
    }
}
