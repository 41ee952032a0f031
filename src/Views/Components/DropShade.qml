import QtQuick
import Quillmoor

// A soft drop shadow behind a rounded shape: fill the shape with it (anchors.fill); it reaches out by
// its own margin. Drawn by the design system's shadow plate, so it works on every scene-graph backend.
ShadowPlate {
    property real reach: Math.ceil(blur * 1.6 + Math.abs(offsetY) + 1)
    anchors.margins: -reach
    margin: reach
    Accessible.ignored: true
}
