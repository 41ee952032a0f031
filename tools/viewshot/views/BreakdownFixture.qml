import QtQuick
import Quillmoor

// The breakdown card at its usual tile sizes over the dashboard ground: wide with every column,
// side by side with the change column, stacked, and small with the mini share bar.
Item {
    id: root
    DashboardGround { anchors.fill: parent }
    DashboardScreenModel { id: fixtureScreen }
    StorageChartsModel { id: fixtureCharts }

    component Slot: Item {
        Tile.size: Qt.size(width, height)
        DashboardPieceView { id: view; anchors.fill: parent; key: "breakdown"; screenModel: fixtureScreen; charts: fixtureCharts }
    }
    Slot { x: 20; y: 20; width: 900; height: 300 }
    Slot { x: 20; y: 340; width: 700; height: 300 }
    Slot { x: 740; y: 340; width: 300; height: 400 }
    Slot { x: 1060; y: 340; width: 220; height: 150 }
}
