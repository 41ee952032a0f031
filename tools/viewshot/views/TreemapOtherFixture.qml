import QtQuick
import Quillmoor

// "Where the space goes" at the large size with its merged block's list of folders open.
Item {
    DashboardGround { anchors.fill: parent }
    Item {
        x: 20; y: 20; width: 720; height: 560
        Tile.size: Qt.size(width, height)
        TreemapCard {
            id: card
            anchors.fill: parent
            function openMerged() {
                for (const block of card.model.blocks)
                    if (block.merged)
                        card.model.open(block.path)
            }
        }
        // Once the plot is laid out and its blocks are known.
        Timer {
            interval: 30; repeat: true; running: true
            onTriggered: card.model.otherFolders.length > 0 ? stop() : card.openMerged()
        }
    }
}
