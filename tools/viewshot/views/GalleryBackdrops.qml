import QtQuick
import Quillmoor

// The backdrop at the neutral ambient light (no field) and at full ambient light.
Rectangle {
    color: Theme.base
    implicitWidth: row.implicitWidth + 40
    implicitHeight: row.implicitHeight + 40

    Row {
        id: row
        x: 20
        y: 20
        spacing: 16
        Repeater {
            model: [[10, "Ambient light 50"], [15, "Ambient light 75"], [20, "Ambient light 100"]]
            Column {
                required property var modelData
                spacing: 6
                Backdrop {
                    width: 300
                    height: 170
                    ambientStep: modelData[0]
                }
                Text {
                    text: modelData[1]
                    textFormat: Text.PlainText
                    color: Theme.tertiaryText
                    font.pixelSize: 11
                }
            }
        }
    }
}
