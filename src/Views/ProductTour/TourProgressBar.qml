import QtQuick
import Quillmoor

// How far the tour has come: a 3-point track with the accent fill over (current + 1) / total of it.
Item {
    id: bar
    property int current: 0
    property int total: 12
    implicitHeight: 3
    Accessible.ignored: true

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Theme.withAlpha(Theme.wash, 0.1)
    }
    Rectangle {
        objectName: "tourProgressFill"
        height: parent.height
        width: parent.width * (bar.current + 1) / Math.max(bar.total, 1)
        radius: height / 2
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Theme.accentProgress.length > 0 ? Theme.accentProgress[0] : Theme.accent }
            GradientStop { position: 1; color: Theme.accentProgress.length > 0 ? Theme.accentProgress[Theme.accentProgress.length - 1] : Theme.accent }
        }
        Behavior on width {
            enabled: Theme.animate
            NumberAnimation { duration: 450; easing.type: Easing.OutCubic }
        }
    }
}
