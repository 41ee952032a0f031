import QtQuick
import Quillmoor

// The rounded band behind a sidebar row: emphasised (a drop is over it) above active above hovered;
// an optional accent bar at the leading edge marks the active row and fades with the selection.
Item {
    id: band

    property bool active: false
    property bool hovering: false
    property bool emphasised: false
    property real radius: 9
    property bool indicator: false

    readonly property real fillOpacity: emphasised ? 0.22 : active ? (Theme.increasedContrast ? 0.2025 : 0.15) : 0
    readonly property real strokeOpacity: active && hovering ? (Theme.increasedContrast ? 0.735 : 0.42)
                                                             : active ? (Theme.increasedContrast ? 0.455 : 0.26) : 0

    SurfaceShape {
        anchors.fill: parent
        radius: band.radius
        color: "transparent"
        fill: Theme.accentBand
        opacity: band.fillOpacity
        visible: opacity > 0
        Behavior on opacity {
            enabled: Theme.animate
            NumberAnimation { duration: Theme.motionSelect; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeOut }
        }
    }
    SurfaceShape {
        anchors.fill: parent
        radius: band.radius
        color: Theme.hover
        opacity: band.hovering && !band.active && !band.emphasised ? 1 : 0
        visible: opacity > 0
        Behavior on opacity {
            enabled: Theme.animate
            NumberAnimation { duration: Theme.motionHover; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeOut }
        }
    }
    // Inner border: accent fill while emphasised, else the band at the active strength.
    SurfaceShape {
        anchors.fill: parent
        radius: band.radius
        color: "transparent"
        borderWidth: 1
        borderFill: band.emphasised ? Theme.accentFill : Theme.accentBand
        opacity: band.emphasised ? 1 : band.strokeOpacity
        visible: opacity > 0
        Behavior on opacity {
            enabled: Theme.animate
            NumberAnimation { duration: Theme.motionHover; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeOut }
        }
    }
    Rectangle {
        visible: band.indicator
        x: 3
        anchors.verticalCenter: parent.verticalCenter
        width: 3
        height: 16
        radius: 1.5
        color: Theme.accentInk
        opacity: band.active ? 1 : 0
        Behavior on opacity {
            enabled: Theme.animate
            NumberAnimation { duration: Theme.motionSelect; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeOut }
        }
    }
}
