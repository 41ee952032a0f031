import QtQuick
import Quillmoor

// The dashboard's duplicates card at a large, a small and a 4-column tile size, in whatever phase
// the fixture left the shared duplicate finder.
Rectangle {
    color: Theme.base
    Row {
        x: 16; y: 16
        spacing: 16
        Item {
            width: 560; height: 400
            Tile.size: Qt.size(width, height)
            DuplicatesCard { anchors.fill: parent }
        }
        Item {
            width: 300; height: 250
            Tile.size: Qt.size(width, height)
            DuplicatesCard { anchors.fill: parent }
        }
        // The 4-column tile of the dashboard in a 1280-point window.
        Item {
            width: 322; height: 400
            Tile.size: Qt.size(width, height)
            DuplicatesCard { anchors.fill: parent }
        }
    }
}
