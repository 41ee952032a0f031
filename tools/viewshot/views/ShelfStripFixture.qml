import QtQuick
import Quillmoor

// The landing strip at the trailing edge of a window's content: with the Shelf chip while the
// section is not on screen.
Rectangle {
    color: Theme.base
    PaneCardSurface { x: 10; y: 10; width: 420; height: parent.height - 20; radius: 14; role: "content" }
    ShelfLandingStrip {
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.topMargin: 10
        anchors.bottomMargin: 42
    }
}
