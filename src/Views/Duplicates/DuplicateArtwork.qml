import QtQuick
import Quillmoor

// The small square picture of one duplicate file: a tile tinted in its kind's colour with the kind's
// symbol at once, the file's thumbnail over it once one is made (a file that cannot be read keeps the
// tile). Decoration only: hidden from screen readers. Used by the review's group rows and inspector
// and by the dashboard's duplicates card.
Item {
    id: art
    property string path
    property int kind: 7
    property int hex: 0x9A9A9A
    property string symbol: "doc.fill"
    property var modified
    property real fileSize: 0
    property real side: 34
    property real corner: 7

    width: side
    height: side
    Accessible.ignored: true

    Rectangle {
        anchors.fill: parent
        radius: art.corner
        color: Theme.withAlpha(Theme.categoryColor(art.hex), 0.14)
        visible: !thumb.showsPreview
        Symbol {
            anchors.centerIn: parent
            name: art.symbol
            size: art.side * 0.36
            weight: Font.Medium
            color: Theme.categoryColor(art.hex)
        }
    }
    Thumb {
        id: thumb
        anchors.fill: parent
        visible: showsPreview
        side: art.side
        corner: art.corner
        lights: false
        path: art.path
        kind: art.kind
        modified: art.modified ?? new Date(0)
        fileSize: art.fileSize
    }
}
