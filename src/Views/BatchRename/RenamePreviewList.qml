import QtQuick
import QtQuick.Controls.Basic
import Quillmoor

// The right-hand side of the batch-rename sheet: "Preview" with the conflict count, the two column
// captions, and one row per item of the batch (made as they scroll into view): its current name,
// a symbol for what happens to it, its new name and, in amber, why that name cannot be used. A row
// fills with the hover colour under the pointer; its tooltip is the item's full path.
Item {
    id: region
    required property var sheetModel
    readonly property color amber: Theme.warningTint
    readonly property color dimmed: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5) : Theme.textTertiary

    Column {
        id: top
        width: parent.width
        Item {
            width: parent.width
            height: 12 + Math.max(previewLabel.implicitHeight, conflicts.implicitHeight) + 8
            SectionLabel {
                id: previewLabel
                label: QT_TRANSLATE_NOOP("SectionLabel", "Preview")
                x: 16
                y: 12
            }
            Text {
                id: conflicts
                objectName: "conflictCount"
                anchors.right: parent.right
                anchors.rightMargin: 16
                y: 12
                visible: region.sheetModel.conflictCount > 0
                text: region.sheetModel.conflictsText
                textFormat: Text.PlainText
                font.pixelSize: Theme.fontFootnote
                font.weight: Font.Medium
                color: region.amber
            }
        }
        Row {
            x: 16
            width: parent.width - 32
            height: 16
            spacing: 10
            Text {
                width: (parent.width - 14 - 20) / 2
                text: qsTr("CURRENT NAME")
                textFormat: Text.PlainText
                font.pixelSize: Theme.fontCaption   // 9.5 points
                font.weight: Font.DemiBold
                font.letterSpacing: 0.8
                color: region.dimmed
            }
            Item { width: 14; height: 1 }
            Text {
                width: (parent.width - 14 - 20) / 2
                text: qsTr("NEW NAME")
                textFormat: Text.PlainText
                font.pixelSize: Theme.fontCaption   // 9.5 points
                font.weight: Font.DemiBold
                font.letterSpacing: 0.8
                color: region.dimmed
            }
        }
    }

    ListView {
        id: list
        objectName: "previewList"
        anchors.top: top.bottom
        anchors.topMargin: 4
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true
        model: region.sheetModel.preview
        boundsBehavior: Flickable.StopAtBounds
        footer: Item { height: 12; width: 1 }
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        Accessible.role: Accessible.List
        Accessible.name: qsTr("Preview")

        delegate: Rectangle {
            id: row
            required property string original
            required property string proposed
            required property string conflict
            required property string rowState
            required property string path
            readonly property bool changed: proposed !== original
            width: ListView.view.width
            height: column.implicitHeight + 12
            color: hover.hovered ? Theme.hover : "transparent"
            Accessible.role: Accessible.ListItem
            Accessible.name: original + " → " + proposed + (conflict.length > 0 ? ", " + conflict : "")

            HoverHandler { id: hover }
            PlainToolTip {
                visible: hover.hovered
                delay: 600
                text: row.path
            }

            Row {
                x: 16
                width: parent.width - 32
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                Text {
                    width: (parent.width - 14 - 20) / 2
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.original
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    font.pixelSize: Theme.fontBody   // 11.5 points, to whole pixels
                    color: Theme.textSecond
                }
                Symbol {
                    width: 14
                    size: 9
                    weight: Font.DemiBold
                    anchors.verticalCenter: parent.verticalCenter
                    name: row.rowState === "conflict" ? "exclamationmark.triangle.fill"
                        : row.rowState === "changed" ? "arrow.right" : "equal"
                    color: row.rowState === "conflict" ? region.amber : region.dimmed
                }
                Column {
                    id: column
                    width: (parent.width - 14 - 20) / 2
                    spacing: 1
                    Text {
                        width: parent.width
                        text: row.proposed
                        textFormat: Text.PlainText
                        elide: Text.ElideMiddle
                        font.pixelSize: Theme.fontBody   // 11.5 points, to whole pixels
                        font.weight: row.changed ? Font.Medium : Font.Normal
                        color: row.rowState === "changed" ? Theme.textPrimary : region.dimmed
                    }
                    Text {
                        visible: row.conflict.length > 0
                        width: parent.width
                        text: row.conflict
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: Theme.fontCaption
                        color: region.amber
                    }
                }
            }
        }
    }
}
