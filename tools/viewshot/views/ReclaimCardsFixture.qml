import QtQuick
import Quillmoor

// "You can free up" and "Largest files" at the five variants' sizes (small, medium, large, tall,
// wide), one card a row.
Item {
    DashboardGround { anchors.fill: parent }

    component Holder: Item {
        property string card: "reclaim"
        Tile.size: Qt.size(width, height)
        Loader {
            anchors.fill: parent
            sourceComponent: parent.card === "reclaim" ? reclaim : largest
        }
    }
    Component { id: reclaim; ReclaimableCard {} }
    Component { id: largest; LargestFilesCard {} }

    Flow {
        x: 20; y: 20
        width: parent.width - 40
        spacing: 20
        Holder { width: 300; height: 200; card: "reclaim" }
        Holder { width: 420; height: 330; card: "reclaim" }
        Holder { width: 620; height: 520; card: "reclaim" }
        Holder { width: 300; height: 560; card: "reclaim" }
        Holder { width: 1040; height: 300; card: "reclaim" }
        Holder { width: 300; height: 200; card: "largest" }
        Holder { width: 420; height: 330; card: "largest" }
        Holder { width: 620; height: 520; card: "largest" }
        Holder { width: 300; height: 560; card: "largest" }
        Holder { width: 1040; height: 300; card: "largest" }
    }
}
