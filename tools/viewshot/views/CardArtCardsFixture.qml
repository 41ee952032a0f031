import QtQuick
import Quillmoor

// The drawings in the cards that call for them: the treemap's folder discs (wide enough for its
// "Largest here" list), the largest files' picture and, with the picture missing, the drawn file
// stack, and the small activity card's horizon with the peak day's beam.
Item {
    DashboardGround { anchors.fill: parent }
    DiskCardsModel { id: cards }

    // Each card is its own tile, so it knows its size from the moment it is made.

    TreemapCard { x: 20; y: 20; width: 760; height: 400; Tile.size: Qt.size(width, height) }
    ActivityCard { x: 800; y: 20; width: 320; height: 220; Tile.size: Qt.size(width, height); cards: cards }
    LargestFilesCard { x: 20; y: 440; width: 400; height: 240; Tile.size: Qt.size(width, height) }
    LargestFilesCard { x: 440; y: 440; width: 500; height: 500; Tile.size: Qt.size(width, height) }
    // The same small card's backdrop as it stands when its picture is missing.
    Item {
        x: 960; y: 440; width: 400; height: 240
        DashboardTile {
            anchors.fill: parent
            title: qsTr("Largest files")
            backdrop: Component { LargestFilesBackdrop { variant: "small"; picture: "no-such-art" } }
        }
    }
}
