import QtQuick
import QtQuick.Controls
import Quillmoor

// The empty-the-Trash sheet: what the Trash holds, a question that names what will go (measured
// afresh), the emptying, and its outcome. Only the items the question counted are removed.
FocusScope {
    id: sheet
    property alias model: trashModel
    signal close()

    implicitWidth: 400
    implicitHeight: column.implicitHeight + 32
    Accessible.role: Accessible.Dialog
    Accessible.name: qsTr("Trash")
    Keys.onEscapePressed: trashModel.state === "confirming" ? trashModel.cancel() : sheet.close()

    EmptyTrashSheetModel { id: trashModel }

    Rectangle {
        anchors.fill: parent
        radius: 14
        color: Theme.panel
        border.width: 1
        border.color: Theme.edgeDefault
    }
    Column {
        id: column
        x: 16; y: 16
        width: 368
        spacing: 12
        Column {
            width: parent.width
            spacing: 4
            Text { text: qsTr("Trash"); color: Theme.textPrimary; font.pixelSize: Theme.fontHeadline; font.weight: Font.DemiBold }
            Text {
                width: parent.width
                text: qsTr("Files moved to the Trash still take up space. Emptying it gives the space back \u2014 for good.")
                color: Theme.textTertiary
                font.pixelSize: Theme.fontFootnote
                wrapMode: Text.Wrap
            }
        }
        // Content by state.
        Column {
            objectName: "emptyTrashResult"
            visible: trashModel.state === "result"
            width: parent.width
            spacing: 4
            Text { objectName: "emptyTrashHeadline"; text: trashModel.headline; color: Theme.accentInk; font.pixelSize: Theme.fontTitle2; font.weight: Font.DemiBold }
            Repeater {
                model: trashModel.resultLines
                delegate: Text {
                    required property string modelData
                    width: column.width
                    text: modelData
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Theme.textSecond
                    font.pixelSize: Theme.fontBody
                }
            }
        }
        Column {
            visible: trashModel.state === "idle" || trashModel.state === "confirming"
            width: parent.width
            spacing: 4
            Text { text: trashModel.sizeText; color: Theme.accentInk; font.pixelSize: Theme.fontTitle2; font.weight: Font.DemiBold }
            Text { objectName: "emptyTrashCount"; text: trashModel.countText; color: Theme.textSecond; font.pixelSize: Theme.fontBody }
        }
        Row {
            visible: trashModel.state === "emptying"
            spacing: 8
            TurningArc { anchors.verticalCenter: parent.verticalCenter }
            Text { text: qsTr("Emptying the Trash\u2026"); color: Theme.textPrimary; font.pixelSize: Theme.fontBody; font.weight: Font.Medium; anchors.verticalCenter: parent.verticalCenter }
        }
        Rectangle { width: parent.width; height: 1; color: Theme.edgeSubtle }
        // Footer by state.
        Text {
            visible: trashModel.state === "emptying"
            text: qsTr("This can take a moment for a large Trash.")
            color: Theme.textTertiary
            font.pixelSize: Theme.fontBody
        }
        Item {
            visible: trashModel.state === "result"
            width: parent.width; height: 26
            PrimaryButton { objectName: "emptyTrashDone"; anchors.right: parent.right; text: qsTr("Done"); onClicked: sheet.close() }
        }
        Item {
            visible: trashModel.state === "confirming"
            width: parent.width
            height: Math.max(26, questionText.implicitHeight)
            Text {
                id: questionText
                objectName: "emptyTrashQuestion"
                width: parent.width - confirmRow.width - 18
                anchors.verticalCenter: parent.verticalCenter
                text: trashModel.question
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.textPrimary
                font.pixelSize: Theme.fontBody
                font.weight: Font.Medium
            }
            Row {
                id: confirmRow
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                SecondaryButton { text: qsTr("Cancel"); onClicked: trashModel.cancel() }
                PrimaryButton { objectName: "emptyTrashConfirm"; text: qsTr("Empty Trash"); onClicked: trashModel.confirm() }
            }
        }
        Item {
            visible: trashModel.state === "idle"
            width: parent.width; height: 26
            SecondaryButton { objectName: "openTrashInFiles"; text: qsTr("Open in Files"); onClicked: { trashModel.openTrash(); sheet.close() } }
            PrimaryButton {
                objectName: "emptyTrashAsk"
                anchors.right: parent.right
                enabled: trashModel.canEmpty
                text: qsTr("Empty Trash\u2026")
                onClicked: trashModel.ask()
            }
        }
    }
}
