import QtQuick
import Quillmoor

// As many plates as fit: the kit picks the columns and rows that show the most plates, fill the height
// and keep the plates near `aspect`; a short last row gets wider plates. `plate` builds each one (it
// gets `index`, `width` and `height`).
Item {
    id: grid
    property int count: 0
    property real minWidth: 80
    property real minHeight: 50
    property real maxHeight: 90
    property real spacing: 8
    property real aspect: 1.6
    property Component plate
    readonly property var rects: TileKit.plateRects(count, width, height, minWidth, minHeight, maxHeight, spacing, aspect)
    Repeater {
        model: grid.rects.length
        delegate: Loader {
            required property int index
            readonly property var rect: grid.rects[index]
            x: rect.x; y: rect.y; width: rect.width; height: rect.height
            sourceComponent: grid.plate
        }
    }
}
