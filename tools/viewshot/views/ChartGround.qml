import QtQuick
import Quillmoor

// The dashboard's ground with its field, card plates in the four tones, rolling figures and change
// badges.
Item {
    id: root
    DashboardGround { anchors.fill: parent }

    component Caption: Text { color: "#b0b0b8"; font.pixelSize: 11 }

    Grid {
        x: 24; y: 24
        columns: 4
        spacing: 18
        Repeater {
            model: ["plain", "glow", "wash", "promo"]
            delegate: DashboardTile {
                required property string modelData
                width: 220; height: 150
                tone: modelData
                horizontal: 20; vertical: 16
                Caption { text: "Tone: " + parent.parent.tone }
                RollingText {
                    y: 26
                    text: parent.parent.tone === "promo" ? "1.5 TB" : "248.3 GB"
                    color: "white"
                    font.pixelSize: 30
                    font.weight: Font.DemiBold
                }
                ChangeBadge { y: 76; bytes: parent.parent.tone === "wash" ? -3e9 : 2e9; percent: parent.parent.tone === "plain" ? undefined : (parent.parent.tone === "wash" ? -0.042 : 0.137) }
                ValueBarItem { y: 104; width: 180; height: 8; fraction: 0.64 }
            }
        }
    }
    Caption {
        x: 24; y: 206
        text: "Hover and click the corner of a card: only the plate answers. Ground follows the accent."
    }
}
