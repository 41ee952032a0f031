import QtQuick
import Quillmoor

// Rows of the file list in each band and heart state, under a header laid out by the same column
// model (full width class).
Rectangle {
    id: page
    color: Theme.panel
    width: 960
    height: 380

    RowColumns {
        id: columns
        availableWidth: page.width
        rowWidth: page.width - 28
        hidden: ["bpm"]
    }

    readonly property var rows: [
        { name: "Quarterly report.pdf", kind: "PDF document", size: "2.4 MB", state: "plain", favorite: false },
        { name: "Holiday photos", kind: "Folder", size: "128 items", state: "hovered", favorite: false },
        { name: "mix-final-v3.wav", kind: "Audio", size: "48.1 MB", state: "selected", favorite: true },
        { name: "a;touch pwned", kind: "Folder", size: "2 items", state: "selectedHovered", favorite: false },
        { name: "Drop here", kind: "Folder", size: "14 items", state: "drop", favorite: false },
        { name: "notes.txt", kind: "Plain text", size: "3 KB", state: "plain", favorite: true },
    ]

    Item {
        id: header
        x: 14; y: 12
        width: columns.rowWidth; height: 28
        Repeater {
            model: columns.slots
            Text {
                required property var modelData
                x: modelData.x
                width: modelData.width
                height: header.height
                verticalAlignment: Text.AlignVCenter
                horizontalAlignment: modelData.alignment === Qt.AlignRight ? Text.AlignRight
                    : modelData.alignment === Qt.AlignLeft ? Text.AlignLeft : Text.AlignHCenter
                textFormat: Text.PlainText
                color: Theme.secondaryText
                font.pixelSize: 11
                font.weight: Font.Medium
                text: modelData.name === "leading" ? "#" : modelData.name === "name" ? "Name"
                    : (modelData.name === "heart" || modelData.name === "menu") ? "" : columns.columnTitle(modelData.name)
            }
        }
    }

    Column {
        x: 14; y: 46
        spacing: 4
        Repeater {
            model: page.rows
            Item {
                id: row
                required property var modelData
                required property int index
                width: columns.rowWidth
                height: 46
                readonly property bool hovered: modelData.state === "hovered" || modelData.state === "selectedHovered"

                RowBand {
                    anchors.fill: parent
                    selected: row.modelData.state === "selected" || row.modelData.state === "selectedHovered"
                    hovering: row.hovered
                    dropTargeted: row.modelData.state === "drop"
                }
                Text {
                    x: columns.leading.x; width: columns.leading.width; height: row.height
                    verticalAlignment: Text.AlignVCenter; horizontalAlignment: Text.AlignHCenter
                    textFormat: Text.PlainText; color: Theme.tertiaryText; font.pixelSize: 11
                    text: row.index + 1
                }
                Text {
                    x: columns.name.x; width: columns.name.width; height: row.height
                    verticalAlignment: Text.AlignVCenter; elide: Text.ElideRight
                    textFormat: Text.PlainText; color: Theme.textPrimary; font.pixelSize: 13
                    text: row.modelData.name
                }
                Text {
                    visible: columns.kind.visible
                    x: columns.kind.x; width: columns.kind.width; height: row.height
                    verticalAlignment: Text.AlignVCenter; elide: Text.ElideRight
                    textFormat: Text.PlainText; color: Theme.secondaryText; font.pixelSize: 12
                    text: row.modelData.kind
                }
                Text {
                    visible: columns.size.visible
                    x: columns.size.x; width: columns.size.width; height: row.height
                    verticalAlignment: Text.AlignVCenter; horizontalAlignment: Text.AlignRight
                    textFormat: Text.PlainText; color: Theme.secondaryText; font.pixelSize: 12
                    text: row.modelData.size
                }
                FavoriteHeart {
                    x: columns.heart.x; width: columns.heart.width
                    anchors.verticalCenter: parent.verticalCenter
                    favorite: row.modelData.favorite
                    rowHovering: row.hovered
                }
                Symbol {
                    x: columns.menu.x; width: columns.menu.width
                    anchors.verticalCenter: parent.verticalCenter
                    name: "ellipsis"
                    size: 13
                    color: Theme.secondaryText
                    opacity: row.hovered ? 1 : 0.5
                }
            }
        }
    }
}
