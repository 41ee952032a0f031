import QtQuick
import Quillmoor

// The command palette over a plain window-sized ground, with a query typed and a row highlighted.
Rectangle {
    id: ground
    property string query
    property int highlight: 0
    color: "#1c1c1e"
    CommandCenterView {
        id: paletteView
        anchors.fill: parent
        Component.onCompleted: {
            paletteView.model.query = ground.query
            paletteView.model.jump(ground.highlight)
        }
    }
}
