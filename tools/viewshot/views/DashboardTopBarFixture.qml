import QtQuick
import Quillmoor

Rectangle {
    color: Theme.panel
    DashboardScreenModel { id: barModel }
    Column {
        spacing: 20
        y: 10
        Repeater {
            model: [1400, 1120, 900, 640]
            delegate: DashboardTopBar {
                required property var modelData
                width: modelData
                screenModel: barModel
                scrolled: true
            }
        }
    }
}
