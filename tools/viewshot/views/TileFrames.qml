import QtQuick
import Quillmoor

// The adaptive card frame at the five variants' sizes, each with a figure, a trailing provenance tag,
// main and compact content and a side column where the tile is wide, plus one wide tile without a side
// and one with a backdrop whose clearance rectangles are outlined.
Item {
    id: root
    DashboardGround { anchors.fill: parent }

    component Card: Item {
        id: holder
        property string label: ""
        property bool side: true
        property Component art: null
        Tile.size: Qt.size(width, height)
        AdaptiveTile {
            id: frame
            anchors.fill: parent
            title: holder.label
            subtitle: "Home folder · last 30 days"
            tone: "glow"
            hasSide: holder.side
            backdrop: holder.art
            titleAccessory: Component { ProvenanceTag { confidence: "computed"; compact: true } }
            trailing: Component { ProvenanceTag { confidence: "observed" } }
            figure: Component { ElementFigure { value: "48.2 GB"; caption: "in 1,204 files"; variant: frame.variant; hero: true; confidence: "estimated" } }
            mini: Component { Item { EmptyLine { anchors.bottom: parent.bottom; width: parent.width; text: "Compact content of a " + frame.variant + " tile" } } }
            main: Component {
                Column {
                    spacing: 6
                    GlassRow { width: parent.width; number: 1; title: "Movies"; detail: "~/Videos"; value: "21.7 GB"; lit: true }
                    GlassRow { width: parent.width; number: 2; title: "Photos"; detail: "~/Pictures"; value: "9.3 GB" }
                    GlassRow { width: parent.width; number: 3; title: "Projects"; value: "4.1 GB" }
                }
            }
            side: Component {
                InnerPanel {
                    width: parent.width; height: 200
                    title: "Side column"
                    MiniLine { width: parent.width; height: 80; values: [3, 4, 3.5, 6, 7, 6.5, 9]; gridlines: 3; endDot: true }
                }
            }
        }
    }

    Flow {
        x: 20; y: 20
        width: parent.width - 40
        spacing: 20
        Card { width: 420; height: 260; label: "Small 420 × 260" }
        Card { width: 600; height: 400; label: "Medium 600 × 400" }
        Card { width: 300; height: 560; label: "Tall 300 × 560" }
        Card { width: 540; height: 540; label: "Large 540 × 540" }
        Card { width: 1000; height: 300; label: "Wide 1000 × 300, side" }
        Card {
            width: 760; height: 300; label: "Wide 760 × 300, backdrop"; side: false
            art: Component {
                Item {
                    CardAtmosphere { anchors.fill: parent }
                    Repeater {
                        model: parent.parent ? parent.parent.parent.clear : []
                        delegate: Rectangle {
                            required property var modelData
                            x: modelData.x; y: modelData.y; width: modelData.width; height: modelData.height
                            color: "transparent"; border.color: "#5EE3A1"; radius: 4
                        }
                    }
                }
            }
        }
    }
}
