import QtQuick
import Quillmoor

// The tour's pointer over a stand-in button: at rest, and a moment into a click (shrunk about its
// tip, the accent ring spreading under it).
Rectangle {
    color: Theme.base
    Row {
        x: 30
        y: 30
        spacing: 30
        Repeater {
            model: [ { name: "at rest", press: false }, { name: "pressing", press: true } ]
            Rectangle {
                id: cell
                required property var modelData
                width: 200
                height: 140
                radius: 10
                color: Theme.panel
                border.color: Theme.edgeDefault
                Rectangle {
                    x: 50; y: 50; width: 100; height: 30; radius: 8
                    color: Theme.control
                    Text { anchors.centerIn: parent; text: "Search"; color: Theme.textSecond; font.pixelSize: Theme.fontBody }
                }
                Text { x: 10; y: 112; text: cell.modelData.name; color: Theme.textTertiary; font.pixelSize: Theme.fontFootnote }
                TourLayout { id: model }
                TourPointerStage {
                    anchors.fill: parent
                    driver: model.pointer
                }
                Component.onCompleted: model.pointer.enter(Qt.point(100, 65))
                Timer {
                    running: cell.modelData.press
                    interval: 700
                    onTriggered: model.pointer.press()
                }
            }
        }
    }
}
