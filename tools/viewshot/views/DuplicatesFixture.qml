import QtQuick
import Quillmoor

// The duplicates pane on the window's backdrop.
Rectangle {
    color: Theme.base
    DuplicatesPane { anchors.fill: parent; anchors.margins: 12 }
}
