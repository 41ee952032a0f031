import QtQuick
import Quillmoor

// The folder pane on the fixture browser (the setup installs it as the pane's browser).
Item {
    id: root
    property string mode: "list"
    MainPane {
        id: pane
        anchors.fill: parent
        anchors.margins: 8
        Component.onCompleted: pane.paneModel.viewMode = root.mode
    }
}
