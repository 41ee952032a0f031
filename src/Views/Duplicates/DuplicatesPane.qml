import QtQuick
import QtQuick.Controls.Basic
import Quillmoor

// The duplicates pane: the scan's state and its button, the groups of identical files with their
// copies (the kept copy labelled), marks per copy, and the move of the marked copies to the Trash
// with its confirmation and outcome.
Item {
    id: pane
    objectName: "duplicatesPane"
    property alias model: paneModel
    Accessible.role: Accessible.Pane
    Accessible.name: qsTr("Duplicates")

    DuplicatesPaneModel { id: paneModel }

    PaneCardSurface { anchors.fill: parent; radius: 12; role: "content" }

    Column {
        id: head
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 18 }
        spacing: 10

        Text {
            text: qsTr("Duplicates")
            textFormat: Text.PlainText
            color: Theme.textPrimary
            font.pixelSize: 20
            font.weight: Font.Bold
        }
        Text {
            objectName: "duplicatesStatus"
            width: parent.width
            text: paneModel.statusText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.textSecond
            font.pixelSize: 12
        }
        Row {
            spacing: 8
            PrimaryButton {
                objectName: "duplicatesScan"
                text: paneModel.running ? qsTr("Stop") : qsTr("Scan")
                onClicked: paneModel.running ? paneModel.stopScan() : paneModel.startScan()
            }
            SecondaryButton {
                objectName: "duplicatesMarkAll"
                text: qsTr("Mark Extra Copies")
                enabled: paneModel.groups.length > 0
                onClicked: paneModel.markAll()
            }
            SecondaryButton {
                text: qsTr("Clear Marks")
                enabled: paneModel.markedText !== qsTr("Nothing marked")
                onClicked: paneModel.clearMarks()
            }
            PrimaryButton {
                objectName: "duplicatesMove"
                destructive: true
                text: qsTr("Move Marked to Trash")
                enabled: paneModel.canMove
                onClicked: paneModel.moveMarkedToTrash()
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: paneModel.markedText
                textFormat: Text.PlainText
                color: Theme.textTertiary
                font.pixelSize: 12
            }
        }
        // The confirmation of a checked plan.
        Row {
            visible: paneModel.confirmText.length > 0
            spacing: 8
            Text {
                objectName: "duplicatesConfirm"
                anchors.verticalCenter: parent.verticalCenter
                text: paneModel.confirmText
                textFormat: Text.PlainText
                color: Theme.textPrimary
                font.pixelSize: 12
            }
            PrimaryButton {
                objectName: "duplicatesConfirmMove"
                destructive: true
                text: qsTr("Move to Trash")
                onClicked: paneModel.confirmMove()
            }
            SecondaryButton { text: qsTr("Cancel"); onClicked: paneModel.cancelMove() }
        }
        Text {
            objectName: "duplicatesNotice"
            visible: text.length > 0
            width: parent.width
            text: paneModel.noticeText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.textPrimary
            font.pixelSize: 12
        }
    }

    ListView {
        id: list
        objectName: "duplicatesGroups"
        anchors { left: parent.left; right: parent.right; top: head.bottom; bottom: parent.bottom; margins: 18 }
        clip: true
        spacing: 8
        model: paneModel.groups
        Accessible.role: Accessible.List
        Accessible.name: qsTr("Duplicate groups")

        delegate: Column {
            id: group
            required property var modelData
            width: ListView.view.width
            spacing: 2

            Rectangle {
                width: parent.width
                height: 40
                radius: 8
                color: groupMouse.containsMouse ? Theme.controlHover : Theme.control
                Accessible.role: Accessible.Button
                Accessible.name: group.modelData.name
                MouseArea {
                    id: groupMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: paneModel.toggleExpanded(group.modelData.id)
                }
                Text {
                    anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
                    text: (group.modelData.expanded ? "▾ " : "▸ ") + group.modelData.name
                    textFormat: Text.PlainText
                    color: Theme.textPrimary
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                }
                Text {
                    anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
                    text: group.modelData.detail
                    textFormat: Text.PlainText
                    color: Theme.textTertiary
                    font.pixelSize: 12
                }
            }
            Repeater {
                model: group.modelData.expanded ? group.modelData.copies : []
                delegate: Row {
                    id: copyRow
                    required property var modelData
                    spacing: 8
                    leftPadding: 24
                    height: 28
                    CheckBox {
                        objectName: "duplicateCopyMark"
                        anchors.verticalCenter: parent.verticalCenter
                        checked: copyRow.modelData.marked
                        enabled: copyRow.modelData.canMark
                        Accessible.name: qsTr("Mark %1").arg(copyRow.modelData.path)
                        onToggled: paneModel.toggleCopy(group.modelData.id, copyRow.modelData.path)
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: copyRow.modelData.folder + "/" + copyRow.modelData.name
                        textFormat: Text.PlainText
                        elide: Text.ElideMiddle
                        width: Math.min(implicitWidth, list.width - 260)
                        color: Theme.textPrimary
                        font.pixelSize: 12
                    }
                    Text {
                        visible: copyRow.modelData.isKeeper
                        anchors.verticalCenter: parent.verticalCenter
                        text: copyRow.modelData.keepText
                        textFormat: Text.PlainText
                        color: Theme.accentInk
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                    }
                }
            }
        }
    }
}
