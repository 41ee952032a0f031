import QtQuick
import Quillmoor

// A small glass chip floating over the welcome page's mock window: an accent symbol in a tile, a
// title and a subtitle.
OnboardingGlass {
    id: chip
    property string symbol
    property string title
    property string subtitle
    property var ramp: []
    radius: 16
    pageY: 0.9
    Item {
        implicitWidth: row.implicitWidth + 24
        implicitHeight: row.implicitHeight + 18
        Row {
            id: row
            x: 12
            y: 9
            spacing: 10
            Rectangle {
                width: 32
                height: 32
                radius: 10
                anchors.verticalCenter: parent.verticalCenter
                color: Qt.rgba(1, 1, 1, 0.06)
                Symbol {
                    anchors.centerIn: parent
                    name: chip.symbol
                    size: 14
                    weight: Font.Medium
                    color: chip.ramp.length > 4 ? chip.ramp[4] : Theme.textPrimary
                }
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    text: chip.title
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    color: Theme.textPrimary
                }
                Text {
                    text: chip.subtitle
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    color: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5) : Theme.textTertiary
                }
            }
        }
    }
}
