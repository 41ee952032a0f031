import QtQuick
import Quillmoor

// The rounded band behind a list row: the hovered row, the selected rows and a folder row a drag is
// about to drop into. Selected means in the selected set or the focused item.
Item {
    id: band

    property bool selected: false
    property bool hovering: false
    property bool dropTargeted: false

    readonly property var look: RowLookRules.band(selected, hovering, dropTargeted, Theme.increasedContrast)

    SurfaceShape {
        id: fillShape
        anchors.fill: parent
        radius: band.look.radius
        visible: band.look.fill !== "clear"
        color: band.look.fill === "hover" ? Theme.hover : "transparent"
        fill: band.look.fill === "band" ? Theme.accentBand : []
        opacity: band.look.fill === "band" ? band.look.fillOpacity : 1
        Behavior on opacity {
            enabled: Theme.animate
            NumberAnimation { duration: Theme.motionSelect; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeOut }
        }
    }

    SurfaceShape {
        anchors.fill: parent
        radius: band.look.radius
        visible: band.look.stroke !== "clear"
        color: "transparent"
        borderWidth: band.look.lineWidth
        borderColor: band.look.stroke === "accentInk" ? Theme.withAlpha(Theme.accentInk, band.look.strokeOpacity) : "transparent"
        borderFill: band.look.stroke === "band" ? Theme.accentBand : []
        opacity: band.look.stroke === "band" ? band.look.strokeOpacity : 1
        Behavior on opacity {
            enabled: Theme.animate
            NumberAnimation { duration: Theme.motionHover; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeOut }
        }
    }
}
