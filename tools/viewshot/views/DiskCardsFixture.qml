import QtQuick
import Quillmoor

// The top cards of the dashboard at their usual tile sizes (and the activity chart alone, wide),
// over the dashboard ground.
Item {
    id: root
    DashboardGround { anchors.fill: parent }
    DashboardScreenModel { id: screenModel }
    StorageChartsModel { id: charts }
    DiskCardsModel { id: cards }

    component Slot: Item { Tile.size: Qt.size(width, height) }

    Slot {
        x: 20; y: 20; width: 660; height: 560
        DiskHeroCard { anchors.fill: parent; screenModel: screenModel; charts: charts }
    }
    Slot {
        x: 700; y: 20; width: 680; height: 300
        ActivityCard { anchors.fill: parent; cards: cards }
    }
    Slot {
        x: 700; y: 340; width: 440; height: 240
        TimeOfDayCard { anchors.fill: parent; cards: cards }
    }
    Slot {
        x: 1160; y: 340; width: 220; height: 240
        FileAgeCard { anchors.fill: parent; cards: cards }
    }
    Slot {
        x: 20; y: 600; width: 900; height: 250
        InsightsCard { anchors.fill: parent; cards: cards }
    }
    Slot {
        x: 940; y: 600; width: 440; height: 380
        FileAgeCard { anchors.fill: parent; cards: cards }
    }
}
