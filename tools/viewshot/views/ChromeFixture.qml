import QtQuick
import Quillmoor

// The root view as the program shows it (the folder pane with its toolbar, header and kind filter,
// the status bar), with the disk card at the foot of the sidebar's slot.
Rectangle {
    color: "#000000"
    RootView {
        anchors.fill: parent
        sidebarView: Component {
            Item {
                PaneCardSurface { anchors.fill: parent; radius: 14; role: "sidebar" }
                StorageIndicator { x: 12; width: parent.width - 24; anchors.bottom: parent.bottom; anchors.bottomMargin: 12 }
            }
        }
    }
}
