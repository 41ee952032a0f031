import QtQuick
import Quillmoor

// A small ring that fills clockwise with `fraction` (0 to 1): the status line's running job.
Canvas {
    id: ring
    property real fraction: 0
    onFractionChanged: requestPaint()
    Accessible.role: Accessible.ProgressBar
    Accessible.name: qsTr("Progress")
    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        const r = Math.min(width, height) / 2 - 1
        ctx.lineWidth = 2
        ctx.strokeStyle = Theme.withAlpha(Theme.wash, 0.2)
        ctx.beginPath()
        ctx.arc(width / 2, height / 2, r, 0, 2 * Math.PI)
        ctx.stroke()
        ctx.strokeStyle = Theme.accentInk
        ctx.beginPath()
        const f = Math.max(0, Math.min(1, isNaN(fraction) ? 0 : fraction))
        ctx.arc(width / 2, height / 2, r, -Math.PI / 2, -Math.PI / 2 + f * 2 * Math.PI)
        ctx.stroke()
    }
}
