import QtQuick
import Quillmoor

// The glass glyphs on their stage, then the "Worth a look" plates with their art at two strengths.
Item {
    DashboardGround { anchors.fill: parent }
    component Caption: Text { color: "#a8a8b0"; font.pixelSize: 11 }
    Column {
        x: 20; y: 16
        spacing: 10
        Caption { text: "Glass glyphs at strength 1" }
        Row {
            spacing: 12
            Repeater {
                model: ["heavyFile", "clock", "tray", "emptyFolder", "blankFile", "screen", "box", "bin", "project"]
                delegate: Column {
                    required property string modelData
                    spacing: 2
                    GlassGlyphItem { width: 100; height: 100; glyph: modelData; strength: 1 }
                    Caption { text: modelData }
                }
            }
        }
        Caption { text: "Plate arts (strength 1 above, 0.35 below)" }
        Repeater {
            model: [1, 0.35]
            delegate: Row {
                id: plateRow
                required property real modelData
                spacing: 8
                Repeater {
                    model: ["dimMoon", "ring", "folder", "disc", "cone", "comet", "cube", "trash"]
                    delegate: HealthPlateItem {
                        required property string modelData
                        width: 122; height: 150
                        mini: modelData
                        strength: plateRow.modelData
                        cornerRadius: 14
                    }
                }
            }
        }
    }
}
