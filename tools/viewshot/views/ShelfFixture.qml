import QtQuick
import Quillmoor

// Five Shelf sections side by side: empty, targeted by a drag, rows just added (highlighted), the
// switcher open, and a window showing the dashboard (no folder to receive files).
Rectangle {
    id: fixture
    color: Theme.base
    property var empty
    property var targeted
    property var highlighted
    property var switcher
    property var noFolder
    Row {
        x: 10
        y: 10
        spacing: 10
        Repeater {
            model: 5
            Item {
                required property int index
                width: 330
                height: 540
                PaneCardSurface { anchors.fill: parent; radius: 14; role: "inspector" }
                ShelfSection {
                    anchors.fill: parent
                    model: [fixture.empty, fixture.targeted, fixture.highlighted, fixture.switcher, fixture.noFolder][index]
                    targeted: index === 1
                    switcherOpen: index === 3
                }
            }
        }
    }
}
