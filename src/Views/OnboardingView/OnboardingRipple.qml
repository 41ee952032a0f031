import QtQuick
import Quillmoor

// The ring that spreads from the next button after every forward press, with a soft glow behind
// it: 1.1 s, fading as it grows. Only with motion on. Takes no clicks; screen readers skip it.
Item {
    id: ripple
    property point centre
    property var ramp: []
    property bool motion: true
    property real t: 1.1
    readonly property real fade: Math.max(0, 1 - t / 1.1)
    readonly property real ease: fade * fade * fade
    readonly property real ring: (1 - ease) * 760 + 30
    readonly property real glow: ((1 - ease) * 0.6 + 0.4) * 900
    readonly property color inner: ramp.length > 4 ? ramp[4] : "white"
    readonly property color outer: ramp.length > 3 ? ramp[3] : "white"
    visible: running.running
    enabled: false
    Accessible.ignored: true

    function play() {
        if (!motion)
            return
        running.restart()
    }
    NumberAnimation {
        id: running
        target: ripple
        property: "t"
        from: 0
        to: 1.1
        duration: 1100
    }

    // Painted once, small; scaled and faded as it spreads.
    GlowSpot {
        x: ripple.centre.x - width / 2
        y: ripple.centre.y - height / 2
        width: 256
        height: 256
        scale: 2 * ripple.glow / 256
        color: Theme.withAlpha(ripple.inner, 0.32)
        opacity: Math.exp(-3.2 * ripple.t)
    }
    Repeater {
        model: [{ w: 34, a: 0.08 }, { w: 20, a: 0.14 }, { w: 9, a: 0.24 }, { w: 2, a: 0.9 }]
        delegate: Rectangle {
            required property var modelData
            required property int index
            x: ripple.centre.x - width / 2
            y: ripple.centre.y - height / 2
            width: 2 * ripple.ring + modelData.w
            height: width
            radius: width / 2
            color: "transparent"
            border.width: modelData.w
            border.color: Theme.withAlpha(index === 3 ? ripple.inner : ripple.outer, ripple.fade * modelData.a)
        }
    }
}
