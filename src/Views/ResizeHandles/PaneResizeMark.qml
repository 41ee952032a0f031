import QtQuick
import Quillmoor

// The drawn mark of a pane resize handle: a 2-point line over the strip's height and a 4 by 34
// grip in its middle, in the accent ink with the resize glow while dragging, else the wash at 28 %.
// Invisible at rest. Takes no input.
Item {
    id: mark
    property bool hovering: false
    property bool dragging: false
    readonly property color ink: dragging ? Theme.accentInk : Theme.withAlpha(Theme.wash, 0.28)

    opacity: hovering || dragging ? 1 : 0
    Behavior on opacity {
        enabled: Theme.animate
        NumberAnimation { duration: Theme.motionResize; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeOut }
    }

    Rectangle {   // the glow while dragging
        visible: mark.dragging
        anchors.centerIn: parent
        width: 10
        height: parent.height
        radius: 5
        color: Theme.resizeGlow
        opacity: 0.5
    }
    Rectangle {
        objectName: "paneMarkLine"
        anchors.centerIn: parent
        width: 2
        height: parent.height
        radius: 1
        color: mark.ink
        Behavior on color { enabled: Theme.animate; ColorAnimation { duration: Theme.motionResize } }
    }
    Rectangle {
        objectName: "paneMarkGrip"
        anchors.centerIn: parent
        width: 4
        height: 34
        radius: 2
        color: mark.ink
        Behavior on color { enabled: Theme.animate; ColorAnimation { duration: Theme.motionResize } }
    }
}
