import QtQuick
import Quillmoor

// Three operations sections side by side: idle, running with the copy queue, paused with history.
Rectangle {
    color: Theme.base
    property var idle
    property var idleQueue
    property var running
    property var runningQueue
    property var paused
    property var pausedQueue
    Row {
        x: 10
        y: 10
        spacing: 10
        Repeater {
            model: 3
            Item {
                required property int index
                width: 326
                height: 540
                PaneCardSurface { anchors.fill: parent; radius: 14; role: "inspector" }
                OperationsSection {
                    anchors.fill: parent
                    operations: index === 0 ? idle : index === 1 ? running : paused
                    queue: index === 0 ? idleQueue : index === 1 ? runningQueue : pausedQueue
                }
            }
        }
    }
}
