import QtQuick
import Quillmoor

// The top bar at its four arrangements (1400, 1120, 900 and 640 points), each on a strip of the
// pane's colour. Between the strips the window shows the desktop's own background and a caption
// names the desktop's scheme, so the light and dark renders differ where the desktop shows through
// and agree on the bar, which keeps the program's dark look under either.
Item {
    DashboardScreenModel { id: barModel }
    Text {
        x: 12; y: 2
        text: "desktop: " + (typeof viewshotScheme === "string" ? viewshotScheme : "?")
        color: palette.windowText
        font.pixelSize: 10
    }
    Column {
        spacing: 16
        y: 18
        Repeater {
            model: [1400, 1120, 900, 640]
            delegate: Rectangle {
                required property var modelData
                width: modelData
                height: bar.height
                color: Theme.panel
                DashboardTopBar {
                    id: bar
                    width: parent.width
                    screenModel: barModel
                    scrolled: true
                }
            }
        }
    }
}
