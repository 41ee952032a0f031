import QtQuick
import Quillmoor

// The glass of a list row as a background, for rows a card lays out itself: an optional black scrim
// under the glass, the fill (the halo when lit; brighter while `hovering`), a sheen and a 1-point edge.
// The row in front decides about hover and passes it in; the plate takes no pointer events.
Item {
    id: plate
    property bool lit: false
    property bool hovering: false
    property real corner: 14
    property real scrim: 0
    readonly property bool hot: hovering && !lit
    enabled: false

    Rectangle {
        objectName: "plateScrim"
        anchors.fill: parent
        visible: plate.scrim > 0
        radius: plate.corner
        color: Theme.withAlpha(Theme.shade, Math.min(plate.scrim, 1))
    }
    Rectangle {
        objectName: "plateFill"
        anchors.fill: parent
        radius: plate.corner
        color: plate.lit ? TileRules.tone("halo", 0.1, TileRules.revision) : Theme.withAlpha(Theme.wash, plate.hot ? 0.09 : 0.045)
        border.width: 1
        border.color: plate.lit ? TileRules.tone("lit", 0.35, TileRules.revision) : Theme.withAlpha(Theme.wash, plate.hot ? 0.12 : 0.07)
        Rectangle {
            anchors.fill: parent
            radius: plate.corner
            color: "transparent"
            gradient: Gradient {
                GradientStop { position: 0; color: Theme.withAlpha(Theme.wash, 0.06) }
                GradientStop { position: 0.4; color: Theme.withAlpha(Theme.wash, 0) }
            }
        }
    }
}
