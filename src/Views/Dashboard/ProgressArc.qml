import QtQuick
import Quillmoor

// A ring: a faint full circle and an accent arc from twelve o'clock to `fraction`, clockwise. It
// glides to a new fraction while shown; hidden (its button not shown), it takes it at once.
RingArc {
    id: ring
    property real fraction: 0
    property color tint: Theme.accentInk
    property color track: Theme.withAlpha(Theme.wash, 0.12)
    implicitWidth: 16
    implicitHeight: 16
    Behavior on fraction { enabled: ring.visible; NumberAnimation { duration: Theme.reduceMotion ? 0 : 300; easing.type: Easing.OutCubic } }
    span: fraction
    color: tint
    trackColor: track
}
