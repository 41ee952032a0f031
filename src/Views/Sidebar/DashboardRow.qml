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
        BusyIndicator {
            anchors.centerIn: parent
            width: 24
            height: 24
            scale: 0.55
            objectName: "dashboardScanSpinner"
            running: parent.visible && Theme.animate && row.Window.active
            Accessible.ignored: true
        }
    }
}
