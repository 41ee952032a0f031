import QtQuick
import Quillmoor

// The drawn mark of a stack resize handle, always visible: a line across the strip (1 point at
// rest, 2 while hovered or dragged) and a 34 by 4 grip in its middle; edge colours at rest, the
// wash at 28 % while hovered, the accent ink with the resize glow while dragging. Takes no input.
Item {
    id: mark
    property bool hovering: false
    property bool dragging: false
    readonly property color lineColor: dragging ? Theme.accentInk
        : hovering ? Theme.withAlpha(Theme.wash, 0.28) : Theme.firmEdgeDefault
    readonly property color gripColor: dragging ? Theme.accentInk
        : hovering ? Theme.withAlpha(Theme.wash, 0.28) : Theme.firmEdgeStrong

    Rectangle {
        visible: mark.dragging
        anchors.centerIn: parent
        width: parent.width
        height: 8
        radius: 4
        color: Theme.resizeGlow
        opacity: 0.5
    }
    Rectangle {
        objectName: "stackMarkLine"
        anchors.centerIn: parent
        width: parent.width
        height: mark.hovering || mark.dragging ? 2 : 1
        color: mark.lineColor
        Behavior on height {
            enabled: Theme.animate
            NumberAnimation { duration: Theme.motionResize; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeOut }
        }
    }
    Rectangle {
        objectName: "stackMarkGrip"
        anchors.centerIn: parent
        width: 34
        height: 4
        radius: 2
        color: mark.gripColor
    }
}
