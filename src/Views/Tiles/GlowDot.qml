import QtQuick
import Quillmoor

// A small lit point: a bright core (or a ring), a soft halo and an optional fading tail ("up", "down"
// or "angle" with `tailAngle`). It takes only its diameter's square in layout; halo and tail reach
// beyond it without taking hits.
Item {
    id: dot
    property real diameter: 7
    property string tail: ""
    property real tailAngle: 0
    property real tailLength: 0
    property bool ring: false
    property bool good: false
    property real strength: 1
    readonly property alias canvas: glow
    implicitWidth: diameter
    implicitHeight: diameter
    GlowDotItem {
        id: glow
        x: -overhang; y: -overhang
        width: dot.diameter + 2 * overhang
        height: dot.diameter + 2 * overhang
        diameter: dot.diameter; tail: dot.tail; tailAngle: dot.tailAngle; tailLength: dot.tailLength
        ring: dot.ring; good: dot.good; strength: dot.strength
        Accessible.ignored: true
    }
}
