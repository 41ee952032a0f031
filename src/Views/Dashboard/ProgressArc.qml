import QtQuick
import Quillmoor

// A ring: a faint full circle and an accent arc from twelve o'clock to `fraction`, clockwise.
Canvas {
    id: ring
    property real fraction: 0
    property color tint: Theme.accentInk
    property color track: Qt.rgba(1, 1, 1, 0.12)
    property real lineWidth: 2
    implicitWidth: 16
    implicitHeight: 16
    Behavior on fraction { NumberAnimation { duration: Theme.reduceMotion ? 0 : 300; easing.type: Easing.OutCubic } }
    onFractionChanged: requestPaint()
    onTintChanged: requestPaint()
    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        const r = Math.min(width, height) / 2 - lineWidth / 2
        ctx.lineWidth = lineWidth
        ctx.strokeStyle = track
        ctx.beginPath()
        ctx.arc(width / 2, height / 2, r, 0, 2 * Math.PI)
        ctx.stroke()
        ctx.lineCap = "round"
        ctx.strokeStyle = tint
        ctx.beginPath()
        ctx.arc(width / 2, height / 2, r, -Math.PI / 2, -Math.PI / 2 + Math.max(0, Math.min(1, fraction)) * 2 * Math.PI)
        ctx.stroke()
    }
}
