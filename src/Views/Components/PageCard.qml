import QtQuick
import Quillmoor

// A drawn miniature of a blank document page: pale paper with a title bar and six body lines, inset
// by 13 % of the side, with rounded corners and a faint dark edge. Stands in for a cover that has no
// picture.
Item {
    id: card
    property real side: 74
    property real corner: 10

    width: side
    height: side
    Accessible.ignored: true

    SurfaceShape {
        anchors.fill: parent
        radius: card.corner
        fill: [Qt.rgba(0.99, 0.99, 0.99, 1), Qt.rgba(0.93, 0.93, 0.93, 1)]
        direction: SurfaceShape.Vertical
        borderWidth: 1
        borderColor: Qt.rgba(0, 0, 0, 0.12)
    }
    Column {
        x: card.side * 0.13
        y: card.side * 0.13
        spacing: card.side * 0.052
        Item {
            width: card.side * 0.44
            height: card.side * 0.072 + card.side * 0.028
            Rectangle {
                width: parent.width
                height: card.side * 0.072
                radius: height / 2
                color: Qt.rgba(0.42, 0.42, 0.42, 1)
            }
        }
        Repeater {
            model: [0.7, 0.62, 0.71, 0.55, 0.66, 0.3]
            Rectangle {
                required property var modelData
                width: card.side * modelData
                height: card.side * 0.042
                radius: height / 2
                color: Qt.rgba(0.74, 0.74, 0.74, 1)
            }
        }
    }
}
