import QtQuick
import Quillmoor

// Every kind of the breakdown in one 12-point bar, largest first, 2 points apart, each segment at
// least 3 points wide (the bar clips what the minimum pushes past its end).
Item {
    id: mini
    property var categories: []   // the model's breakdown categories
    property DiskCardsModel cards
    implicitHeight: 12
    height: 12
    clip: true
    Accessible.ignored: true
    readonly property var widths: cards ? cards.miniWidths(categories.map(c => c.bytes), width) : []

    Rectangle {
        id: capsule
        anchors.fill: parent
        radius: height / 2
        color: "transparent"
        clip: true
        Row {
            height: parent.height
            spacing: 2
            Repeater {
                model: mini.categories
                delegate: Rectangle {
                    required property var modelData
                    required property int index
                    objectName: "miniSegment:" + modelData.id
                    width: mini.widths[index] || 3
                    height: parent.height
                    radius: 3
                    color: Theme.categoryColor(modelData.hex)
                }
            }
        }
        // A faint glint along the top.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            height: parent.height / 2
            radius: height / 2
            gradient: Gradient {
                GradientStop { position: 0; color: Theme.withAlpha(Theme.wash, 0.12) }
                GradientStop { position: 1; color: Theme.withAlpha(Theme.wash, 0) }
            }
        }
    }
}
