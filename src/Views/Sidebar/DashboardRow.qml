import QtQuick
import QtQuick.Controls
import Quillmoor

// Switches the main pane to the storage dashboard; a small spinner shows while the index scans (it
// turns only in the active window with motion on).
SidebarRow {
    id: row
    required property SidebarModel model
    WindowContext.tourAnchor: "dashboardRow"
    hoverKey: "sidebar:dashboard"
    symbol: "chart.bar.xaxis"
    title: qsTr("Dashboard")
    active: model.showStorage
    indicator: false
    tooltip: qsTr("Storage, activity, duplicates and file health")
    onActivated: model.showDashboard()
    trailing: Item {
        width: 12
        height: row.height
        visible: row.model.isScanning
        // Eight dots of rising strength turning once every 0.9 s, stepped with the other busy marks.
        BusyIndicator {
            anchors.centerIn: parent
            width: 24
            height: 24
            scale: 0.55
            objectName: "dashboardScanSpinner"
            running: parent.visible && Theme.animate && row.Window.active
            Accessible.ignored: true
            contentItem: Item {
                rotation: scanBeat.angle
                TurningBeat {
                    id: scanBeat
                    objectName: "dashboardScanBeat"
                    period: 900
                    running: row.model.isScanning && Theme.animate && row.visible && row.Window.active
                }
                Repeater {
                    model: 8
                    Rectangle {
                        x: 12 - 1.5 + Math.sin(index / 8 * 2 * Math.PI) * 8
                        y: 12 - 1.5 - Math.cos(index / 8 * 2 * Math.PI) * 8
                        width: 3; height: 3; radius: 1.5
                        color: Theme.textSecond
                        opacity: 0.3 + index / 8 * 0.7
                    }
                }
            }
        }
    }
}
