import QtQuick
import Quillmoor

// The dashboard's ground: a faint accent wash from the top, and four soft lights of the accent's
// ambience that drift in long legs of 10 to 20 s (size 0.7 to 1.3 of the longer side, gliding up to
// 0.45 of it). They fade in over 2.4 s once the screen has a size. The drift is stepped once a second
// on the window's shared beat, in the same frames as the other resting motions (a light moves a few points a step, too little to see as a jump on a glow this soft),
// so it costs one short wake-up and one frame a second rather than a frame at every refresh; it runs
// only while the window is active and can be seen and animations are on (the setting, and the
// system's reduced motion), and otherwise the lights stand where they are. Decorative: takes no
// clicks, hidden from accessibility.
Item {
    id: backdrop
    readonly property real longSide: Math.max(width, height)
    readonly property bool moving: exposure.exposed && visible && Window.active && Theme.animate && longSide > 0
    readonly property var strengths: [0.08, 0.044, 0.012, 0]
    // Steps taken by the drift so far (read by tests: it stays put while the lights must stand).
    property int steps: 0
    Accessible.ignored: true
    clip: true

    WindowExposure { id: exposure; window: backdrop.Window.window }

    Rectangle {
        anchors.fill: parent
        radius: 14
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.withAlpha(Theme.accent, 0.10) }
            GradientStop { position: 0.45; color: Theme.withAlpha(Theme.accent, 0.025) }
            GradientStop { position: 1; color: "transparent" }
        }
    }

    SharedBeat {
        id: drift
        everyBeats: 2
        running: backdrop.moving
        onStepped: {
            const now = Date.now()
            for (let i = 0; i < lights.count; ++i) {
                const light = lights.itemAt(i)
                if (light && light.visible)
                    light.step(now)
            }
            ++backdrop.steps
        }
        // Back from a pause: each light sets out afresh from where it stands.
        onRunningChanged: if (running) {
            for (let i = 0; i < lights.count; ++i) {
                const light = lights.itemAt(i)
                if (light)
                    light.legEnds = 0
            }
        }
    }

    Repeater {
        id: lights
        model: 4
        delegate: GlowSpot {
            id: light
            required property int index
            readonly property color tone: {
                const ramp = Theme.accentAmbience
                return ramp.length > 0 ? ramp[Math.min(ramp.length - 1, 2 + (index % Math.max(1, ramp.length - 2)))] : Theme.accent
            }
            // The current leg: where and how large the light was at its start and will be at its end.
            property var from: ({ x: 0, y: 0, scale: 1 })
            property var to: ({ x: 0, y: 0, scale: 1 })
            property double legStarts: 0
            property double legEnds: 0
            width: 512; height: 512
            opacity: 0
            visible: backdrop.strengths[index] > 0 && backdrop.longSide > 0
            x: backdrop.width * (0.15 + 0.25 * index) - width / 2
            y: backdrop.height * (index % 2 ? 0.7 : 0.25) - height / 2
            scale: backdrop.longSide / 512
            color: Qt.rgba(tone.r, tone.g, tone.b, backdrop.strengths[index] * 4)
            NumberAnimation on opacity {
                to: 1
                duration: 2400
                running: backdrop.longSide > 0
            }
            // A new leg from where the light stands: a new place and size, 10 to 20 s away.
            function nextLeg(now) {
                const L = backdrop.longSide
                const clampTo = (v, size) => Math.max(-0.15 * size, Math.min(1.15 * size, v))
                from = { x: x, y: y, scale: scale }
                to = {
                    x: clampTo(x + width / 2 + (Math.random() * 0.9 - 0.45) * L, backdrop.width) - width / 2,
                    y: clampTo(y + height / 2 + (Math.random() * 0.9 - 0.45) * L, backdrop.height) - height / 2,
                    scale: L * (0.7 + Math.random() * 0.6) / 512
                }
                legStarts = now
                legEnds = now + 10000 + Math.random() * 10000
            }
            // One step of the drift: the place on the leg at `now`, eased in and out.
            function step(now) {
                if (now >= legEnds) {
                    if (legEnds > 0) {
                        x = to.x; y = to.y; scale = to.scale
                    }
                    nextLeg(now)
                    return
                }
                const t = (now - legStarts) / (legEnds - legStarts)
                const e = (1 - Math.cos(Math.PI * t)) / 2
                x = from.x + (to.x - from.x) * e
                y = from.y + (to.y - from.y) * e
                scale = from.scale + (to.scale - from.scale) * e
            }
        }
    }
}
