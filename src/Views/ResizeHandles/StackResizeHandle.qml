import QtQuick
import Quillmoor

// A strip between two stacked sections, `height` points tall and as wide as it is given.
// `onDrag(amount)` is offered each change's vertical travel not yet applied (positive downward) and
// returns what it applied. Hover and drag push the up-down resize cursor once and pop it once.
Item {
    id: handle
    property alias onDrag: drag.onDrag
    readonly property alias hovering: drag.hovering
    readonly property alias dragging: drag.dragging
    readonly property alias cursorPushed: drag.cursorPushed

    implicitHeight: 9
    Accessible.role: Accessible.Separator
    Accessible.name: qsTr("Resize")

    StackResizeDrag { id: drag }
    StackResizeMark {
        anchors.fill: parent
        hovering: drag.hovering
        dragging: drag.dragging
    }
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        preventStealing: true
        property real pressY: 0
        property bool moved: false
        onContainsMouseChanged: drag.hover(containsMouse)
        onPressed: (mouse) => { pressY = mapToGlobal(mouse.x, mouse.y).y; moved = false }
        onPositionChanged: (mouse) => {
            if (!pressed)
                return
            const travel = mapToGlobal(mouse.x, mouse.y).y - pressY
            if (!moved && Math.abs(travel) < 1)
                return
            moved = true
            drag.dragChanged(travel)
        }
        onReleased: drag.dragEnded()
        onCanceled: drag.dragEnded()
    }
    Component.onDestruction: drag.disappeared()
    onVisibleChanged: if (!visible) drag.disappeared()
}
