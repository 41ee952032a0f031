import QtQuick
import Quillmoor

// The duplicates card lifted over a dimmed, glowing dashboard stand-in.
Rectangle {
    color: Theme.base
    Grid {
        x: 24; y: 24
        columns: 3
        spacing: 16
        Repeater {
            model: 6
            delegate: Rectangle { width: 360; height: 240; radius: 22; color: Qt.rgba(1, 1, 1, 0.06) }
        }
    }
    DuplicateLift {
        anchors.fill: parent
        target: Qt.rect(0, 0, 560, 400)
        screenModel: DashboardScreenModel { }
    }
}
