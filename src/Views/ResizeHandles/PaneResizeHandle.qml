import QtQuick
import Quillmoor

// A 10-point strip between two side-by-side panes that changes the width of one of them. `edge`
// says on which side of the resized pane it sits (PaneResizeDrag.Trailing: dragging right widens
// it). The handle writes nothing itself: `widthRequested` carries each new width, which the caller
// stores. Hover and drag push the left-right resize cursor once and pop it once.
Item {
    id: handle
    property alias edge: drag.edge
    property alias paneWidth: drag.width       // the resized pane's present width
    property alias minimum: drag.minimum
    property alias maximum: drag.maximum
    readonly property alias hovering: drag.hovering
    readonly property alias dragging: drag.dragging
    readonly property alias cursorPushed: drag.cursorPushed
    signal widthRequested(real width)

    implicitWidth: 10
    width: 10
    Accessible.role: Accessible.Separator
    Accessible.name: qsTr("Resize")

    PaneResizeDrag {
        id: drag
        onWidthRequested: (w) => handle.widthRequested(w)
    }
    PaneResizeMark {
        anchors.fill: parent
        hovering: drag.hovering
        dragging: drag.dragging
    }
    MouseArea {
        id: area
        objectName: "paneResizeArea"
        anchors.fill: parent
        hoverEnabled: true
        preventStealing: true
        property real pressX: 0
        property bool moved: false
        onContainsMouseChanged: drag.hover(containsMouse)
        onPressed: (mouse) => { pressX = mapToGlobal(mouse.x, mouse.y).x; moved = false }
        onPositionChanged: (mouse) => {
            if (!pressed)
                return
            const travel = mapToGlobal(mouse.x, mouse.y).x - pressX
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
