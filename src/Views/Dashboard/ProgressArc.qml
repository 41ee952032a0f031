import QtQuick
import Quillmoor

// A ring: a faint full circle and an accent arc from twelve o'clock to `fraction`, clockwise.
RingArc {
    id: ring
    property real fraction: 0
    property color tint: Theme.accentInk
    property color track: Theme.withAlpha(Theme.wash, 0.12)
    implicitWidth: 16
    implicitHeight: 16
    Behavior on fraction { NumberAnimation { duration: Theme.reduceMotion ? 0 : 300; easing.type: Easing.OutCubic } }
    span: fraction
    color: tint
    trackColor: track
}
