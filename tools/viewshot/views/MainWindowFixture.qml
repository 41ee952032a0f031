import QtQuick
import Quillmoor

// The main window's root view alone, as the window holds it below its menus.
Rectangle {
    color: "#000000"
    property bool showStorage: false
    RootView {
        anchors.fill: parent
        showStorage: parent.showStorage
        paneLabelText: "/home/user/Projects"
    }
}
