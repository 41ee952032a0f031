import QtQuick
import Quillmoor

// A horizontal meter: a faint track, a striped lit fill with a glowing head, and an optional caption
// inside the bar once the fill passes a quarter. It grows in from empty when it first shows (at once
// without motion). `good` draws it green.
Item {
    id: bar
    property real fraction: 0
    property real barHeight: 12
    property real stripeWidth: 6
    property bool good: false
    property bool trackFadesOut: false
    property string label: ""
    property bool grown: !Theme.animate
    readonly property alias fill: fillCanvas

    implicitHeight: barHeight
    height: barHeight
    Component.onCompleted: grown = true

    StripedFillItem {
        id: fillCanvas
        x: -0.6 * bar.barHeight
        y: -0.6 * bar.barHeight
        width: bar.width + 1.2 * bar.barHeight
        height: bar.barHeight * 2.2
        barHeight: bar.barHeight
        stripeWidth: bar.stripeWidth
        good: bar.good
        trackFadesOut: bar.trackFadesOut
        fraction: bar.grown ? TileKit.clampFraction(bar.fraction) : 0
        Behavior on fraction { enabled: Theme.animate; NumberAnimation { duration: 450; easing.type: Easing.OutCubic } }
        Accessible.ignored: true
    }
    Text {
        objectName: "stripedCaption"
        visible: bar.label.length > 0 && bar.grown && TileKit.stripedCaptionShows(bar.fraction)
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        text: bar.label
        color: TileKit.onLit()
        font.pixelSize: Theme.fontFootnote
        font.weight: Font.DemiBold
    }
}
