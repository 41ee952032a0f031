import QtQuick
import Quillmoor

// The drawn glass finish as the appearance preview shows it: card, pane, floating and control
// recipes over a coloured ground, at the current glass and ambient dials.
Rectangle {
    color: Theme.base
    implicitWidth: 760
    implicitHeight: 220

    Backdrop { anchors.fill: parent; ambientStep: 20 }
    Row {
        x: 30; y: 40
        spacing: 90
        Repeater {
            model: 4
            Rectangle {
                required property int index
                width: 90; height: 90; radius: 45
                color: Theme.accentAmbience[index + 2]
            }
        }
    }
    Row {
        x: 20; y: 30
        spacing: 20
        Repeater {
            model: [["card", 18, 200, 140], ["pane", 14, 160, 140], ["floating", 16, 160, 140], ["control", -1, 120, 34]]
            Column {
                required property var modelData
                spacing: 8
                GlassPreview {
                    role: modelData[0]
                    radius: modelData[1]
                    width: modelData[2] + 2 * margin
                    height: modelData[3] + 2 * margin
                    glassStep: Theme.glassStep
                    ambientStep: Theme.ambientStep
                    increasedContrast: Theme.increasedContrast
                    animate: Theme.animate
                }
                Text {
                    text: modelData[0]
                    textFormat: Text.PlainText
                    color: Theme.tertiaryText
                    font.pixelSize: 11
                }
            }
        }
    }
}
