import QtQuick
import Quillmoor

Item {
    DashboardScreen {
        id: screen
        anchors.fill: parent
    }
    Timer {
        interval: 200
        running: true
        onTriggered: {
            DashboardEdit.isEditing = true
            const frame = screen.gridModel.frameOf("growth")
            screen.controller.lift("growth", Qt.point(frame.x + frame.width / 2, frame.y + frame.height / 2), Qt.point(0, 0))
        }
    }
}
