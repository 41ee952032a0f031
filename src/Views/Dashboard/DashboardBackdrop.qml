import QtQuick
import Quillmoor

// The dashboard's ground: a faint wash of the accent from the top, behind the page. Decorative.
Item {
    Accessible.ignored: true
    Rectangle {
        anchors.fill: parent
        radius: 14
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.withAlpha(Theme.accent, 0.10) }
            GradientStop { position: 0.45; color: Theme.withAlpha(Theme.accent, 0.025) }
            GradientStop { position: 1; color: "transparent" }
        }
    }
}
