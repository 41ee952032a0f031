import QtQuick
import Quillmoor

// The duplicates review with the inspector open on the first copy of the first group, reached as a
// person would with the keys: Down to the group, Down to its first copy, Return.
Rectangle {
    color: Theme.base
    DuplicatesPane {
        id: pane
        anchors.fill: parent
        // The sheet needs the window, so the keys go once the pane stands in one.
        readonly property bool placed: Window.window !== null
        onPlacedChanged: if (placed) Qt.callLater(open)
        function open() {
            pane.screen.key(Qt.Key_Down, false)
            pane.screen.key(Qt.Key_Down, false)
            pane.screen.key(Qt.Key_Return, false)
        }
    }
}
