import QtQuick
import Quillmoor

// An arc of 0.28 of a circle that turns once every 0.9 s while shown in the active window; under
// reduce motion, or with another window active, it stands.
Canvas {
    id: arc
    property color tint: Theme.accentInk
    property real lineWidth: 2
    implicitWidth: 16
    implicitHeight: 16
    onTintChanged: requestPaint()
    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        ctx.lineWidth = lineWidth
        ctx.lineCap = "round"
        ctx.strokeStyle = tint
        ctx.beginPath()
        ctx.arc(width / 2, height / 2, Math.min(width, height) / 2 - lineWidth / 2, 0, 0.28 * 2 * Math.PI)
        ctx.stroke()
    }
    RotationAnimator on rotation {
        from: 0; to: 360
        duration: 900
        loops: Animation.Infinite
        running: arc.visible && arc.Window.active && !Theme.reduceMotion
    }
}
