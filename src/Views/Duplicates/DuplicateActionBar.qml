import QtQuick
import Quillmoor

// The bar across the bottom of the review while copies are marked: how many and how much, or the
// move job's progress while it runs; "Clear" and "Move to Trash", both off while busy.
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
        Row {
            anchors { left: parent.left; leftMargin: 14; verticalCenter: parent.verticalCenter }
            spacing: 12
            visible: !bar.info.moving
            Text {
                objectName: "duplicatesMarkedCount"
                anchors.verticalCenter: parent.verticalCenter
                text: bar.info.count ?? ""
                textFormat: Text.PlainText
                color: Theme.textPrimary
                font.pixelSize: Theme.fontBody
                font.weight: Font.DemiBold
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: bar.info.bytes ?? ""
                textFormat: Text.PlainText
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
