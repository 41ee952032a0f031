import QtQuick
import Quillmoor

// The thin position control of the media player: a capsule `barHeight` points thick that answers to
// the pointer over a band of at least 16 points and four bar heights, its played part in the accent
// (or, with `accentOnHover`, a pale wash until the pointer comes near), and a white knob on the end of
// the played part while hovered or dragged. A click or a drag sets `value`; `editingChanged(true)` and
// `editingChanged(false)` frame every change the user makes, once per click and once per drag.
Item {
    id: bar
    property real value: 0
    property real total: 0
    property real barHeight: 3
    property bool accentOnHover: false
    property bool previewHover: false
    readonly property bool hovering: mouse.containsMouse || previewHover
    readonly property bool dragging: mouse.pressed
    signal editingChanged(bool editing)
    signal moved(real value) // the user chose `value`

    implicitWidth: 200
    implicitHeight: geometry.bandHeight
    Accessible.role: Accessible.Slider
    Accessible.name: qsTr("Position")

    ScrubGeometry {
        id: geometry
        value: bar.value
        total: bar.total
        width: bar.width
        barHeight: bar.barHeight
    }

    function choose(x) {
        bar.value = geometry.valueAtX(x)
        bar.moved(bar.value)
    }

    Rectangle {
        id: track
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        height: bar.barHeight
        radius: height / 2
        color: Theme.withAlpha(Theme.wash, 0.14)
    }
    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: geometry.playedWidth
        height: bar.barHeight
        radius: height / 2
        color: bar.accentOnHover && !bar.hovering && !bar.dragging ? Theme.withAlpha(Theme.wash, 0.7) : Theme.accent
    }
    // The knob with its soft shadow.
    Rectangle {
        visible: bar.hovering || bar.dragging
        x: geometry.knobX - 1
        anchors.verticalCenter: parent.verticalCenter
        width: geometry.knobDiameter + 2
        height: width
        radius: width / 2
        color: Theme.withAlpha(Theme.shade, 0.25)
    }
    Rectangle {
        visible: bar.hovering || bar.dragging
        x: geometry.knobX
        anchors.verticalCenter: parent.verticalCenter
        width: geometry.knobDiameter
        height: width
        radius: width / 2
        color: Theme.wash
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        preventStealing: true
        onPressed: (event) => {
            bar.editingChanged(true)
            bar.choose(event.x)
        }
        onPositionChanged: (event) => { if (pressed) bar.choose(event.x) }
        onReleased: (event) => {
            bar.choose(event.x)
            bar.editingChanged(false)
        }
        onCanceled: bar.editingChanged(false)
    }
}
