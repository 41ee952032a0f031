import QtQuick
import Quillmoor

// The window's top bar. While no media item is current (there is no player yet, so always) its
// background shows the ambient light in the accent's colours, as strong as the ambient-light dial
// says, and the fact ticker across its whole width; both take no clicks.
Item {
    id: bar
    objectName: "topBar"
    implicitHeight: 44
    Accessible.role: Accessible.ToolBar
    Accessible.name: qsTr("Top bar")

    Rectangle {
        anchors.fill: parent
        color: Theme.withAlpha(Theme.bar, 0.9)
    }
    // The ticker steps on the window's shared beat (twice a second), so its steps land in the same
    // frames as the dashboard's resting motions; the light's fades move ten frames a second on their
    // own clock while they last.
    SharedBeat {
        objectName: "topBarClock"
        running: ticker.drifting
        onStepped: ticker.step(beatMs)
    }
    Timer {
        objectName: "topBarFadeClock"
        interval: 100
        repeat: true
        running: light.moving
        onTriggered: light.advance()
    }
    AmbienceLayer {
        id: light
        ownFrames: false
        // The light stands still: it is drawn when it changes (reveal, fades, new colours), never
        // ten times a second for ever. The ticker's drift is the bar's one lasting motion.
        wanders: false
        anchors.fill: parent
        strength: light.model.strengthFor(Theme.ambientOffset)
        accent: Theme.accentName
        ramp: Theme.accentAmbience
    }
    TopBarTicker {
        id: ticker
        ownFrames: false
        anchors.fill: parent
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.firmEdgeSubtle
    }
}
