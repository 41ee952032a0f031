import QtQuick
import Quillmoor

// The duplicates pane on the window's backdrop; a still frame may hand it a screen of its own.
Rectangle {
    id: root
    property DuplicateReviewScreen given: null
    color: Theme.base
    DuplicatesPane { anchors.fill: parent; anchors.margins: 12; given: root.given }
}
