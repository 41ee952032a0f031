import QtQuick
import Quillmoor

// The dashboard's duplicates card at a large and a small tile size, in whatever phase the fixture
// left the shared duplicate finder.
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
    }
}
