import QtQuick
import Quillmoor

// An arc of 0.28 of a circle that turns once every 0.9 s while shown in the active window (stepped
// with every other busy mark, `TurningBeat`, not drawn on every frame); under reduce motion, or with
// another window active, it stands.
RingArc {
    id: arc
    property color tint: Theme.accentInk
    implicitWidth: 16
    implicitHeight: 16
    start: 0.25   // three o'clock
    span: 0.28
    color: tint
    rotation: beat.angle
    TurningBeat {
        id: beat
        objectName: "turningBeat"
        period: 900
        running: arc.visible && arc.Window.active && !Theme.reduceMotion
    }
}
