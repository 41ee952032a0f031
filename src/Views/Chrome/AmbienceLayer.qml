import QtQuick
import Quillmoor

// A soft, slowly drifting light that fills its frame: five glows in colours of `ramp` wander, grow,
// shrink and brighten on their own, the group breathes, and the light fades out over the last 35 %
// of its height. It fades in the first time it has a size. AmbienceModel decides every target and
// AmbienceCanvas draws it; with motion off, or `wanders` off, the glows stay where they were first
// placed; while the window cannot be seen nothing moves.
Item {
    id: light
    objectName: "ambienceLayer"
    property real strength: 0
    property string accent: ""
    property var custom: undefined
    property var ramp: []
    property bool animates: Theme.animate
    // Off: the glows stay where they were placed (the light is drawn again only when it changes).
    property bool wanders: true
    readonly property alias model: ambience
    // Off: the host calls advance() at its own frames while `moving`.
    property alias ownFrames: canvas.ownFrames
    readonly property alias moving: canvas.moving
    function advance() { canvas.advance() }

    enabled: false
    Accessible.ignored: true

    AmbienceModel {
        id: ambience
        strength: light.strength
        accent: light.accent
        custom: light.custom
        ramp: light.ramp
        animates: light.animates
        wanders: light.wanders
        windowVisible: exposure.exposed
    }
    // Hidden, minimised or covered: nothing moves.
    WindowExposure {
        id: exposure
        window: light.Window.window
    }
    onWidthChanged: ambience.layout(width, height)
    onHeightChanged: ambience.layout(width, height)
    Component.onCompleted: ambience.layout(width, height)

    AmbienceCanvas {
        id: canvas
        objectName: "ambienceShown"
        anchors.fill: parent
        visible: ambience.shown
        model: ambience
    }
}
