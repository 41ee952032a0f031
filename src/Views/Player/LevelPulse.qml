import QtQuick
import Quillmoor

// Six level bars, low to high from the left, 2 points wide and spread evenly across the width,
// centred vertically; lit in the accent's dim-to-light ramp while `active` or while any level is
// still above 0.01, otherwise the wash at 0.14. A missing level counts as 0.
Item {
    id: pulse
    property bool active: false
    property var levels: [0, 0, 0, 0, 0, 0]
    readonly property bool lit: active || levels.some((v) => v > 0.01)

    function rampColor(i) {
        const a = Theme.accentDim
        const b = Theme.accent
        const l = Qt.rgba(b.r + (1 - b.r) * 0.42, b.g + (1 - b.g) * 0.42, b.b + (1 - b.b) * 0.42, 1)
        const t = i / 5
        const mix = (p, q, f) => Qt.rgba(p.r + (q.r - p.r) * f, p.g + (q.g - p.g) * f, p.b + (q.b - p.b) * f, 1)
        return t < 0.5 ? mix(a, b, 2 * t) : mix(b, l, 2 * (t - 0.5))
    }

    Repeater {
        model: 6
        Rectangle {
            required property int index
            readonly property real level: Math.max(0, Math.min(1, pulse.levels[index] || 0))
            readonly property color tone: pulse.lit ? pulse.rampColor(index) : Theme.withAlpha(Theme.wash, 0.14)
            objectName: "pulseBar" + index
            x: index * ((pulse.width - 12) / 5 + 2)
            width: 2
            height: Math.max(pulse.height - 3, 0) * level + 3
            y: (pulse.height - height) / 2
            radius: 1
            gradient: Gradient {
                GradientStop { position: 0; color: tone }
                GradientStop { position: 1; color: Theme.withAlpha(tone, tone.a * 0.45) }
            }
        }
    }
}
