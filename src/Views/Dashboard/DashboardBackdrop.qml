import QtQuick
import Quillmoor

// The dashboard's ground: a faint accent wash from the top, and four soft lights of the accent's
// ambience that drift in long legs of 10 to 20 s (size 0.7 to 1.3 of the longer side, gliding up to
// 0.45 of it, opacity 0.45 to 1). They fade in over 2.4 s once the screen has a size; they move only
// while the window can be seen, and under reduce motion they stop at once where they stand.
// Decorative: takes no clicks, hidden from accessibility.
Item {
    id: backdrop
    readonly property real longSide: Math.max(width, height)
    readonly property bool moving: exposure.exposed && visible && !Theme.reduceMotion
    readonly property var strengths: [0.08, 0.044, 0.012, 0]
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

    Repeater {
        model: 4
        delegate: Canvas {
            id: light
            required property int index
            readonly property color tone: {
                const ramp = Theme.accentAmbience
                return ramp.length > 0 ? ramp[Math.min(ramp.length - 1, 2 + (index % Math.max(1, ramp.length - 2)))] : Theme.accent
            }
            width: 512; height: 512
            opacity: 0
            visible: backdrop.strengths[index] > 0 && backdrop.longSide > 0
            x: backdrop.width * (0.15 + 0.25 * index) - width / 2
            y: backdrop.height * (index % 2 ? 0.7 : 0.25) - height / 2
            scale: backdrop.longSide / 512
            onToneChanged: requestPaint()
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                const g = ctx.createRadialGradient(256, 256, 0, 256, 256, 256)
                g.addColorStop(0, Qt.rgba(tone.r, tone.g, tone.b, backdrop.strengths[index] * 4))
                g.addColorStop(1, Qt.rgba(tone.r, tone.g, tone.b, 0))
                ctx.fillStyle = g
                ctx.fillRect(0, 0, 512, 512)
            }
            NumberAnimation on opacity {
                id: reveal
                to: 1
                duration: 2400
                running: backdrop.longSide > 0
            }
            // One leg: a new place, size and opacity, eased over 10 to 20 s; the next starts at its end.
            ParallelAnimation {
                id: leg
                running: false
                NumberAnimation { id: legX; target: light; property: "x"; easing.type: Easing.InOutSine }
                NumberAnimation { id: legY; target: light; property: "y"; easing.type: Easing.InOutSine }
                NumberAnimation { id: legScale; target: light; property: "scale"; easing.type: Easing.InOutSine }
                onFinished: light.nextLeg()
            }
            function nextLeg() {
                if (!backdrop.moving)
                    return
                const L = backdrop.longSide
                const duration = 10000 + Math.random() * 10000
                const clampTo = (v, size) => Math.max(-0.15 * size, Math.min(1.15 * size, v))
                legX.to = clampTo(x + width / 2 + (Math.random() * 0.9 - 0.45) * L, backdrop.width) - width / 2
                legY.to = clampTo(y + height / 2 + (Math.random() * 0.9 - 0.45) * L, backdrop.height) - height / 2
                legScale.to = L * (0.7 + Math.random() * 0.6) / 512
                legX.duration = legY.duration = legScale.duration = duration
                leg.start()
            }
            Connections {
                target: backdrop
                // Reduce motion or a hidden window: stop at once, where the light stands.
                function onMovingChanged() {
                    if (backdrop.moving)
                        light.nextLeg()
                    else
                        leg.stop()
                }
            }
            Component.onCompleted: Qt.callLater(nextLeg)
        }
    }
}
