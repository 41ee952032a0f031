import QtQuick
import Quillmoor

// The drop shadow of one shadow level (Theme.elevation*) behind a shape of the given corner radius
// (negative: capsule). Fill the surface with it (anchors.fill); it reaches out by its own margin.
ShadowPlate {
    id: plate
    property var level: Theme.elevationNone
    property bool outside: false

    readonly property real reach: Math.ceil(level.radius * 1.6 + Math.abs(level.y) + 1)
    anchors.margins: -reach
    margin: reach
    shadowColor: level.color
    blur: level.radius
    offsetY: level.y
    outsideOnly: outside
    visible: level.color.a > 0
}
