import QtQuick
import Quillmoor

// The background of a small control (field, chip, icon button): the control fill, lighter while
// hovered and lighter still while pressed, with a one-point edge: `stroke` when given, else white
// at 0.18 while hovered and not pressed, else the firmed default edge. `radius` < 0 gives a capsule.
SurfaceShape {
    id: control
    property bool hovering: false
    property bool pressed: false
    property var stroke: undefined
    property bool glassSuppressed: false

    radius: 8
    color: pressed ? Theme.pressed : hovering ? Theme.controlHover : Theme.control
    borderWidth: 1
    borderColor: stroke !== undefined && stroke !== null ? stroke
               : hovering && !pressed ? Theme.withAlpha(Theme.wash, 0.18) : Theme.firmEdgeDefault

    Behavior on color {
        enabled: Theme.animate
        ColorAnimation { duration: Theme.motionHover; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeOut }
    }
}
