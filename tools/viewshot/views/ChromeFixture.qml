import QtQuick
import Quillmoor

// The root view as the program shows it: the top bar, the sidebar with its disk card, the folder
// pane with its toolbar, header and kind filter, and the status bar.
Rectangle {
    color: "#000000"
    RootView {
        anchors.fill: parent
    }
}
