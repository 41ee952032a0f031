import QtQuick
import Quillmoor

// The bar across the bottom of the review while copies are marked: how many and how much, or the
// move job's progress while it runs; "Clear" and "Move to Trash", both off while busy. In a narrow
// pane the two figures stand one over the other, cut short where even that leaves no room.
Item {
    id: bar
    objectName: "duplicatesActionBar"
    property var info: ({})
    signal clear()
    signal trash()

    implicitHeight: 47
    Accessible.role: Accessible.Grouping
    Accessible.name: info.accessibleName ?? ""

    Rectangle { width: parent.width; height: 1; color: Theme.firmEdgeSubtle }
    Rectangle {
        y: 1
        width: parent.width
        height: 46
        color: Theme.panelRaised
        Grid {
            id: summary
            objectName: "duplicatesMarkedSummary"
            anchors { left: parent.left; leftMargin: 14; verticalCenter: parent.verticalCenter }
            // The room left of the buttons; natural widths from metrics (an elided text's own
            // implicit width follows its width).
            readonly property real room: Math.max(0, buttons.x - 14 - 12)
            columns: Math.ceil(countNatural.advanceWidth) + 12 + Math.ceil(bytesNatural.advanceWidth) <= room ? 2 : 1
            columnSpacing: 12
            verticalItemAlignment: Grid.AlignVCenter
            visible: !bar.info.moving
            TextMetrics { id: countNatural; font: countText.font; text: countText.text }
            TextMetrics { id: bytesNatural; font: bytesText.font; text: bytesText.text }
            Text {
                id: countText
                objectName: "duplicatesMarkedCount"
                width: Math.min(Math.ceil(countNatural.advanceWidth), summary.room)
                text: bar.info.count ?? ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Theme.textPrimary
                font.pixelSize: Theme.fontBody
                font.weight: Font.DemiBold
            }
            Text {
                id: bytesText
                objectName: "duplicatesMarkedBytes"
                width: Math.min(Math.ceil(bytesNatural.advanceWidth), summary.room)
                text: bar.info.bytes ?? ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Theme.accentInk
                font.pixelSize: Theme.fontCallout
                font.weight: Font.DemiBold
            }
        }
        Row {
            anchors { left: parent.left; leftMargin: 14; verticalCenter: parent.verticalCenter }
            spacing: 12
            visible: !!bar.info.moving
            ProgressBar {
                anchors.verticalCenter: parent.verticalCenter
                width: 120
                fraction: bar.info.fraction ?? 0
            }
            Text {
                objectName: "duplicatesMoveProgress"
                anchors.verticalCenter: parent.verticalCenter
                text: bar.info.progress ?? ""
                textFormat: Text.PlainText
                color: Theme.textSecond
                font.pixelSize: Theme.fontBody
                font.weight: Font.Medium
            }
        }
        Row {
            id: buttons
            anchors { right: parent.right; rightMargin: 14; verticalCenter: parent.verticalCenter }
            spacing: 12
            SecondaryButton {
                objectName: "duplicatesClear"
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Clear")
                enabled: !bar.info.busy
                onClicked: bar.clear()
            }
            PrimaryButton {
                objectName: "duplicatesMove"
                anchors.verticalCenter: parent.verticalCenter
                destructive: true
                text: qsTr("Move to Trash")
                enabled: !bar.info.busy
                onClicked: bar.trash()
            }
        }
    }
}
