import QtQuick
import Quillmoor

// A sheet of 40 symbols with their names.
Rectangle {
    color: Theme.panel
    implicitWidth: grid.implicitWidth + 40
    implicitHeight: grid.implicitHeight + 40

    readonly property var names: [
        "folder", "folder.fill", "doc", "doc.text.fill", "photo.fill", "film.fill", "music.note", "shippingbox.fill",
        "trash", "trash.fill", "arrow.up.trash", "eject.fill", "externaldrive.fill", "internaldrive.fill", "network", "lock.fill",
        "chart.bar.xaxis", "chart.pie.fill", "chart.xyaxis.line", "square.grid.2x2", "list.bullet", "sidebar.trailing", "rectangle.split.1x2", "line.3.horizontal",
        "magnifyingglass", "gearshape", "sparkles", "wand.and.stars", "clock.arrow.circlepath", "arrow.uturn.backward", "arrow.clockwise", "square.and.arrow.up",
        "checkmark.circle.fill", "xmark.circle.fill", "exclamationmark.triangle.fill", "info.circle", "questionmark.folder", "heart.fill", "pin.fill", "tray.full.fill"
    ]

    Grid {
        id: grid
        x: 20
        y: 20
        columns: 8
        columnSpacing: 8
        rowSpacing: 12
        Repeater {
            model: names
            Column {
                required property string modelData
                width: 118
                spacing: 4
                Symbol {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: modelData
                    size: 24
                    color: Theme.textPrimary
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: modelData
                    textFormat: Text.PlainText
                    color: Theme.tertiaryText
                    font.pixelSize: 10
                    elide: Text.ElideMiddle
                }
            }
        }
    }
}
