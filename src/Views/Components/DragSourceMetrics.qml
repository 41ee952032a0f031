import QtQuick
import Quillmoor

// Keeps a drag source's size and the pointer's last place over it in `metrics` (a DragMetrics the
// source owns for its lifetime): the size whenever it changes, the pointer on every move over the
// source; leaving keeps the last place inside. Nobody observes the values; the drag reads them when it
// starts. Fill the source with it (anchors.fill: parent).
Item {
    id: source
    property QtObject metrics: null

    function measure() {
        if (metrics)
            metrics.size = Qt.size(width, height)
    }
    onWidthChanged: measure()
    onHeightChanged: measure()
    Component.onCompleted: measure()

    HoverHandler {
        onPointChanged: {
            if (hovered && source.metrics)
                source.metrics.pointer = point.position
        }
    }
}
