import QtQuick
import Quillmoor

// The thin capsule bar of a job's progress: a track of the wash colour at 10 % and a fill of
// `tint` (the accent ink when unset) as wide as the progress, never narrower than the bar is tall.
// A fraction that is not a number counts as 0; one above 1 fills the track and is announced as it
// is (1.5 reads "150%"). Changes of the fraction ease out over 0.25 s unless motion is off.
Item {
    id: bar
    property real fraction: 0
    property real barHeight: 4
    property color tint: "transparent"   // transparent: the accent ink

    readonly property real clamped: isNaN(fraction) ? 0 : Math.max(0, Math.min(1, fraction))
    readonly property real fillWidth: Math.max(clamped * width, barHeight)
    readonly property string percentText: Number(isNaN(fraction) ? 0 : fraction * 100).toLocaleString(Qt.locale(), "f", 0)
                                          + Qt.locale().percent

    implicitWidth: 120
    implicitHeight: barHeight
    height: barHeight
    Accessible.role: Accessible.ProgressBar
    Accessible.name: qsTr("Progress")
    Accessible.description: percentText

    SurfaceShape {
        objectName: "progressTrack"
        anchors.fill: parent
        radius: -1
        color: Theme.withAlpha(Theme.wash, 0.1)
    }
    SurfaceShape {
        id: fill
        objectName: "progressFill"
        height: bar.barHeight
        width: bar.fillWidth
        radius: -1
        color: bar.tint.a > 0 ? bar.tint : Theme.accentInk
        Behavior on width {
            enabled: Theme.animate
            NumberAnimation { duration: 250; easing.type: Easing.OutCubic }
        }
    }
}
