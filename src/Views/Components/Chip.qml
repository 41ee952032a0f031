import QtQuick
import Quillmoor

// A small rounded tag of text: neutral (secondary text on the control colour) or tinted by a
// category colour `tone` (0xRRGGBB, adjusted to the colour intensity at every draw; -1 for neutral,
// black is a tint like any other). Both kinds have the same size.
Item {
    id: chip
    property string text
    property int tone: -1
    readonly property bool tinted: tone >= 0

    implicitWidth: label.implicitWidth + 12
    implicitHeight: label.implicitHeight + 5
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    Rectangle {
        anchors.fill: parent
        radius: 6
        color: chip.tinted ? Theme.categorySoft(chip.tone, Theme.colorStep) : Theme.control
    }
    Text {
        id: label
        anchors.centerIn: parent
        text: chip.text
        textFormat: Text.PlainText
        font.pixelSize: Theme.fontFootnote
        font.weight: Font.Medium
        color: chip.tinted ? Theme.categoryColor(chip.tone, Theme.colorStep) : Theme.textSecond
    }
}
