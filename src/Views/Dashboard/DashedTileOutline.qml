import QtQuick
import QtQuick.Shapes
import Quillmoor

// A rounded tile's outline stroked inside its edge, dashed (`dash`-point dashes, `gap`-point gaps) or
// solid: the dashboard's edit mode and the tray panel's arrange mode draw it around every movable tile.
Shape {
    id: outline
    property real radius: 22
    property real lineWidth: 1.5
    property color color: Theme.wash
    property bool dashed: true
    property real dash: 6
    property real gap: 5
    Accessible.ignored: true

    ShapePath {
        strokeWidth: outline.lineWidth
        strokeColor: outline.color
        fillColor: "transparent"
        strokeStyle: outline.dashed ? ShapePath.DashLine : ShapePath.SolidLine
        dashPattern: [outline.dash / outline.lineWidth, outline.gap / outline.lineWidth]
        capStyle: ShapePath.FlatCap
        joinStyle: ShapePath.MiterJoin
        PathSvg {
            path: {
                const o = outline.lineWidth / 2
                const r = Math.max(0, Math.min(outline.radius - o, (outline.width - 2 * o) / 2, (outline.height - 2 * o) / 2))
                const w = outline.width - o, h = outline.height - o
                return "M " + (o + r) + " " + o + " L " + (w - r) + " " + o
                     + " A " + r + " " + r + " 0 0 1 " + w + " " + (o + r) + " L " + w + " " + (h - r)
                     + " A " + r + " " + r + " 0 0 1 " + (w - r) + " " + h + " L " + (o + r) + " " + h
                     + " A " + r + " " + r + " 0 0 1 " + o + " " + (h - r) + " L " + o + " " + (o + r)
                     + " A " + r + " " + r + " 0 0 1 " + (o + r) + " " + o + " Z"
            }
        }
    }
}
