import QtQuick
import Quillmoor

// A changing figure: the digits roll up to the new value (the old text slides out above, the new one
// in from below) or, when its letters change too ("900 MB" to "1.1 GB"), the two cross-fade. One roll
// at a time; values arriving meanwhile are coalesced into one more roll. The first text, every
// change without motion and every change while the figure is not shown (its card hidden) show at
// once: a roll nobody sees would only have the window drawn at every frame. Style it through `font`
// and `color`.
Item {
    id: rolling
    property string text: ""
    property alias font: current.font
    property alias color: current.color
    property alias horizontalAlignment: current.horizontalAlignment
    readonly property alias figure: figure

    // The outgoing text counts while it rolls (not by its visibility, which follows the holder's).
    implicitWidth: Math.max(current.implicitWidth, roll.running ? outgoing.implicitWidth : 0)
    implicitHeight: current.implicitHeight
    // The text's baseline at rest, so a caption can stand on the figure's baseline.
    baselineOffset: current.baselineOffset
    clip: roll.running
    Accessible.role: Accessible.StaticText
    Accessible.name: figure.shown

    RollingFigure {
        id: figure
        text: rolling.text
        motion: Theme.animate && rolling.visible
        onRollStarted: generation => {
            roll.stop()
            roll.generation = generation
            roll.travel = figure.fades ? 0 : Math.max(current.implicitHeight * 0.7, 6)
            outgoing.text = figure.previous
            roll.start()
        }
        // An instant change: whatever a stopped roll left half-way goes back to rest.
        onShownChanged: if (!running) { roll.stop(); current.y = 0; current.opacity = 1 }
    }

    Text {
        id: outgoing
        visible: roll.running
        width: rolling.width
        font: current.font
        color: current.color
        horizontalAlignment: current.horizontalAlignment
        Accessible.ignored: true
    }
    Text {
        id: current
        width: rolling.width
        text: figure.shown
        Accessible.ignored: true
    }

    ParallelAnimation {
        id: roll
        property int generation: 0
        property real travel: 0
        NumberAnimation { target: current; property: "y"; from: roll.travel; to: 0; duration: 130; easing.type: Easing.OutQuad }
        NumberAnimation { target: current; property: "opacity"; from: 0; to: 1; duration: 130; easing.type: Easing.OutQuad }
        NumberAnimation { target: outgoing; property: "y"; from: 0; to: -roll.travel; duration: 130; easing.type: Easing.OutQuad }
        NumberAnimation { target: outgoing; property: "opacity"; from: 1; to: 0; duration: 130; easing.type: Easing.OutQuad }
        onFinished: figure.land(generation)
    }
}
