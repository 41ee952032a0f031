import QtQuick
import Quillmoor

// The disk hero in four tiles: small (the used figure), medium (the front card and the compact
// summary), wide and short (the front card beside the list) and large (the whole deck).
Item {
    DashboardGround { anchors.fill: parent }
    DashboardScreenModel { id: heroScreen }
    StorageChartsModel { id: heroCharts }

    Repeater {
        model: [Qt.rect(20, 20, 300, 250), Qt.rect(340, 20, 600, 340), Qt.rect(20, 380, 1000, 300), Qt.rect(1040, 20, 600, 660)]
        delegate: Item {
            required property rect modelData
            x: modelData.x; y: modelData.y; width: modelData.width; height: modelData.height
            Tile.size: Qt.size(width, height)
            DiskHeroCard { anchors.fill: parent; screenModel: heroScreen; charts: heroCharts }
        }
    }
}
