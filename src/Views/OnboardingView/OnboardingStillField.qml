import QtQuick
import Quillmoor

// The stage's still light: a few broad soft glows of the accent over the dark base, painted once.
// The introduction's backdrop with motion off, and under the moving light while it is not there.
Item {
    id: field
    property var ramp: []
    Accessible.ignored: true
    enabled: false
    GlowSpot {
        x: -0.25 * field.width
        y: -0.45 * field.height
        width: 1.1 * field.width
        height: 1.3 * field.height
        color: field.ramp.length > 3 ? Theme.withAlpha(field.ramp[3], 0.22) : "transparent"
    }
    GlowSpot {
        x: 0.45 * field.width
        y: 0.3 * field.height
        width: 0.9 * field.width
        height: 1.1 * field.height
        color: field.ramp.length > 4 ? Theme.withAlpha(field.ramp[4], 0.14) : "transparent"
    }
    GlowSpot {
        x: 0.1 * field.width
        y: 0.6 * field.height
        width: 0.6 * field.width
        height: 0.7 * field.height
        color: field.ramp.length > 6 ? Theme.withAlpha(field.ramp[6], 0.08) : "transparent"
    }
}
