import QtQuick
import Quillmoor

// One unfinished job on a small card: the kind's symbol, "<verb> <title>", the item it has got to
// (else its destination folder, else "waiting"), the count done over the total, a cancel button
// (no confirmation), the progress bar and, while bytes move, how many of how many, the speed and the
// time left. Waiting, running and paused jobs look alike.
Item {
    id: row
    property string jobId
    property string symbol
    property string headline
    property string detail
    property string count
    property real fraction: 0
    property string transfer   // bytes, speed and time left of a running copy, else empty
    signal cancelRequested()

    readonly property color tertiary: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5) : Theme.textTertiary

    implicitHeight: column.implicitHeight + 20
    Accessible.role: Accessible.ListItem
    Accessible.name: headline + ", " + detail + ", " + count

    CardSurface { anchors.fill: parent; radius: 8 }
    Column {
        id: column
        x: 10
        y: 10
        width: row.width - 20
        spacing: 5
        Item {
            width: parent.width
            height: Math.max(lines.implicitHeight, cancel.height)
            Symbol {
                id: mark
                width: 16
                anchors.verticalCenter: parent.verticalCenter
                name: row.symbol
                size: 11
                weight: Font.Medium
                color: Theme.accentInk
            }
            Column {
                id: lines
                anchors.left: mark.right
                anchors.leftMargin: 8
                anchors.right: countText.left
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                spacing: 1
                Text {
                    objectName: "jobHeadline"
                    width: parent.width
                    text: row.headline
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: Theme.fontBody
                    font.weight: Font.Medium
                    color: Theme.textPrimary
                }
                Text {
                    objectName: "jobDetail"
                    width: parent.width
                    text: row.detail
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    font.pixelSize: Theme.fontCaption
                    color: row.tertiary
                }
            }
            Text {
                id: countText
                objectName: "jobCount"
                anchors.right: cancel.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: row.count
                textFormat: Text.PlainText
                font.pixelSize: Theme.fontFootnote
                color: Theme.textSecond
            }
            PlainSymbolButton {
                id: cancel
                objectName: "jobCancel"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                symbol: "xmark.circle.fill"
                glyph: 11
                tint: row.tertiary
                label: qsTr("Cancel")
                onClicked: row.cancelRequested()
            }
        }
        ProgressBar {
            width: parent.width
            barHeight: 6
            fraction: row.fraction
        }
        Text {
            objectName: "jobTransfer"
            visible: row.transfer.length > 0
            width: parent.width
            text: row.transfer
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: Theme.fontCaption
            color: Theme.textSecond
        }
    }
}
