import QtQuick
import QtQuick.Controls
import Quillmoor

// The file-list sheet: a heading with the list's note and count line, the rows with tick boxes (and,
// on hover, Show and Reveal), and a footer that selects, asks, and moves the ticked items to the Trash
// as one undoable job. Names and paths are plain text. `category` names the reclaimable row shown
// (or `listId` a health or kind list); `close` is called when the sheet should go.
FocusScope {
    id: sheet
    property alias category: sheetModel.category
    property alias listId: sheetModel.listId
    property alias model: sheetModel
    signal close()
    readonly property color amber: Theme.warningTint

    implicitWidth: 460
    implicitHeight: column.implicitHeight
    Accessible.role: Accessible.Dialog
    Accessible.name: sheetModel.title
    Keys.onEscapePressed: sheetModel.confirming ? sheetModel.cancelConfirm() : sheet.close()

    FileListSheetModel { id: sheetModel }

    Rectangle {
        anchors.fill: parent
        radius: 14
        color: Theme.panel
        border.width: 1
        border.color: Theme.edgeDefault
    }

    Column {
        id: column
        width: 460

        Column {
            x: 16
            width: parent.width - 32
            topPadding: 16
            bottomPadding: 16
            spacing: 4
            Text {
                objectName: "fileListTitle"
                width: parent.width
                text: sheetModel.title
                textFormat: Text.PlainText
                color: Theme.textPrimary
                font.pixelSize: Theme.fontHeadline
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
            }
            Text {
                width: parent.width
                text: sheetModel.note
                textFormat: Text.PlainText
                color: Theme.textTertiary
                font.pixelSize: Theme.fontFootnote
                wrapMode: Text.Wrap
            }
            Text {
                objectName: "fileListCountLine"
                visible: text.length > 0
                text: sheetModel.countLine
                textFormat: Text.PlainText
                color: Theme.textSecond
                font.pixelSize: Theme.fontFootnote
                font.weight: Font.Medium
            }
        }
        Rectangle { width: parent.width; height: 1; color: Theme.edgeSubtle }

        ListView {
            id: rows
            objectName: "fileListRows"
            visible: count > 0
            width: parent.width
            height: Math.min(380, contentHeight + 16)
            topMargin: 8; bottomMargin: 8
            clip: true
            spacing: 2
            model: sheetModel.rows
            ScrollBar.vertical: ScrollBar { policy: rows.contentHeight > rows.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }
            delegate: FileListRow {
                required property var modelData
                x: 8
                width: rows.width - 16
                item: modelData
                onToggle: sheetModel.toggle(modelData.path)
                onShow: if (sheetModel.show(modelData.path)) sheet.close()
                onPreview: if (sheetModel.preview(modelData.path)) sheet.close()
                onReveal: sheetModel.revealInFileManager(modelData.path)
            }
        }
        Item {
            visible: rows.count === 0
            width: parent.width
            height: 160
            Text {
                anchors.centerIn: parent
                text: qsTr("Nothing to show.")
                color: Theme.textTertiary
                font.pixelSize: Theme.fontBody
            }
        }
        Rectangle { width: parent.width; height: 1; color: Theme.edgeSubtle }

        // Footer: the confirmation row, or the outcome lines over the button row.
        Item {
            visible: sheetModel.confirming
            width: parent.width
            height: visible ? 50 : 0
            Row {
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 24
                spacing: 10
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - cancelButton.width - confirmButton.width - 20
                    text: sheetModel.confirmQuestion
                    color: Theme.textPrimary
                    font.pixelSize: Theme.fontBody
                    font.weight: Font.Medium
                }
                SecondaryButton { id: cancelButton; objectName: "fileListCancel"; text: qsTr("Cancel"); onClicked: sheetModel.cancelConfirm() }
                PrimaryButton { id: confirmButton; objectName: "fileListConfirmMove"; text: qsTr("Move to Trash"); onClicked: sheetModel.trash() }
            }
        }
        Column {
            visible: !sheetModel.confirming
            width: parent.width
            Repeater {
                model: sheetModel.warnings
                delegate: Text {
                    required property string modelData
                    x: 12
                    width: column.width - 24
                    topPadding: 12
                    bottomPadding: 10
                    text: modelData
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: sheet.amber
                    font.pixelSize: Theme.fontBody
                    font.weight: Font.Medium
                }
            }
            Repeater {
                model: sheetModel.notes
                delegate: Text {
                    required property string modelData
                    objectName: "fileListNote"
                    x: 12
                    width: column.width - 24
                    topPadding: 12
                    bottomPadding: 10
                    text: modelData
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Theme.textSecond
                    font.pixelSize: Theme.fontBody
                    font.weight: Font.Medium
                }
            }
            Item {
                width: parent.width
                height: 50
                SecondaryButton {
                    id: selectButton
                    objectName: "fileListSelectAll"
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    enabled: rows.count > 0
                    text: sheetModel.allSelected ? qsTr("Select none") : qsTr("Select all")
                    onClicked: sheetModel.selectAllOrNone()
                }
                Text {
                    anchors.left: selectButton.right; anchors.leftMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    text: sheetModel.selectedCount > 0 ? qsTr("%1 selected").arg(sheetModel.selectedCount)
                                                       : qsTr("%1 shown").arg(sheetModel.shownCount)
                    color: Theme.textTertiary
                    font.pixelSize: Theme.fontBody
                }
                SecondaryButton {
                    id: tipOwner
                    objectName: "fileListMove"
                    anchors.right: parent.right; anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    enabled: sheetModel.selectedCount > 0
                    text: qsTr("Move to Trash\u2026")
                    PlainToolTip {
                        visible: tipOwner.hovered
                        text: qsTr("Moves the selected items to the Trash. It can be undone from the operations history.")
                    }
                    onClicked: sheetModel.confirming = true
                }
            }
        }
    }
}
