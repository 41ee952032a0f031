import QtQuick
import Quillmoor

// Five Details sections side by side: audio with its tempo, a video with its family, a file in a
// code project, the compact arrangement (420 points high) and the empty state.
Rectangle {
    id: fixture
    color: Theme.base
    property var audio
    property var video
    property var project
    property var compact
    property var empty
    Row {
        x: 10
        y: 10
        spacing: 10
        Repeater {
            model: 5
            Item {
                required property int index
                width: 330
                height: index === 3 ? 420 : 780
                PaneCardSurface { anchors.fill: parent; radius: 14; role: "inspector" }
                DetailsSection {
                    anchors.fill: parent
                    model: [fixture.audio, fixture.video, fixture.project, fixture.compact, fixture.empty][index]
                }
            }
        }
    }
}
