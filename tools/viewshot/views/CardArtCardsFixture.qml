import QtQuick
import Quillmoor

// The drawings in the cards that call for them: the treemap's folder discs (wide enough for its
// "Largest here" list), the largest files' picture and, with the picture missing, the drawn file
// stack, and the small activity card's horizon with the peak day's beam.
Item {
    DashboardGround { anchors.fill: parent }
    DiskCardsModel { id: cards }

    component Slot: Item { Tile.size: Qt.size(width, height) }

    Slot {
        x: 20; y: 20; width: 760; height: 400
        TreemapCard { anchors.fill: parent }
    }
    Slot {
        x: 800; y: 20; width: 320; height: 220
        ActivityCard { anchors.fill: parent; cards: cards }
    }
    Slot {
        x: 20; y: 440; width: 400; height: 240
        LargestFilesCard { anchors.fill: parent }
    }
    Slot {
        x: 440; y: 440; width: 500; height: 500
        LargestFilesCard { anchors.fill: parent }
    }
    // The same small card's backdrop as it stands when its picture is missing.
    Slot {
        x: 960; y: 440; width: 400; height: 240
        DashboardTile {
            anchors.fill: parent
            title: qsTr("Largest files")
            backdrop: Component { LargestFilesBackdrop { variant: "small"; picture: "no-such-art" } }
        }
    }
}
