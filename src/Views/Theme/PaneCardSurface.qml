import QtQuick
import Quillmoor

// The card of a whole pane: its two colours as a top-to-bottom gradient ("sidebar": sidebar over
// sidebarDeep, "content": panel over panelDeep, "inspector": inspector over inspectorDeep) with the
// pane chrome's single edge on top.
Item {
    id: pane
    property real radius: 12
    property string role: "content"
    property bool glassSuppressed: false

    readonly property color topColor: role === "sidebar" ? Theme.sidebar
                                    : role === "inspector" ? Theme.inspector : Theme.panel
    readonly property color bottomColor: role === "sidebar" ? Theme.sidebarDeep
                                       : role === "inspector" ? Theme.inspectorDeep : Theme.panelDeep

    SurfaceShape {
        anchors.fill: parent
        radius: pane.radius
        fill: [pane.topColor, pane.bottomColor]
    }
    PaneChromeSurface {
        anchors.fill: parent
        radius: pane.radius
        role: pane.role
    }
}
