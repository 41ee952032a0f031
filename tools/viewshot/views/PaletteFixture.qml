import QtQuick
import Quillmoor

// The command palette over a plain window-sized ground, with a query typed and a row highlighted;
// with `springAt` (seconds), held at that moment of the opening: the shell springing out of its
// anchor, the content not yet faded in.
Rectangle {
    id: ground
    property string query
    property int highlight: 0
    property real springAt: -1
    color: "#1c1c1e"
    CommandCenterView {
        id: paletteView
        anchors.fill: parent
        Component.onCompleted: {
            paletteView.model.query = ground.query
            paletteView.model.jump(ground.highlight)
            if (ground.springAt >= 0) {
                paletteView.unfold = paletteView.model.unfoldAt(ground.springAt)
                paletteView.shellOpacity = 1
                paletteView.contentOpacity = 0
            }
        }
    }
}
