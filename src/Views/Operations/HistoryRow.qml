import QtQuick
import Quillmoor

// One finished operation: a mark (red warning when something failed, tertiary once undone or when
// it was cancelled, else green), the summary with its time, and the trailing control: "undone", an Undo or Redo button
// while the operation can be reversed, or nothing.
Item {
    id: row
    property string recordId
    property string symbol
    property string mark       // failed, undone, cancelled, done
    property string summary
    property string stamp
    property string trailing   // "", undone, undo, redo
    signal undoRequested()

    readonly property color tertiary: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5) : Theme.textTertiary
    readonly property bool undone: mark === "undone"

    implicitHeight: Math.max(lines.implicitHeight, 18) + 6
    Accessible.role: Accessible.ListItem
    Accessible.name: summary + ", " + stamp

    Symbol {
        id: markSymbol
        objectName: "historyMark"
        width: 14
        anchors.verticalCenter: parent.verticalCenter
        name: row.symbol
        size: 10
        weight: Font.Medium
        color: row.mark === "failed" ? Theme.destructiveTint
             : row.undone || row.mark === "cancelled" ? row.tertiary : Theme.successTint
    }
    Column {
        id: lines
        anchors.left: markSymbol.right
        anchors.leftMargin: 8
        anchors.right: trailingBox.left
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        spacing: 1
        Text {
            objectName: "historySummary"
            width: parent.width
            text: row.summary
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: Theme.fontFootnote
            color: row.undone ? row.tertiary : Theme.textPrimary
        }
        Text {
            width: parent.width
            text: row.stamp
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: Theme.fontCaption
            color: row.undone ? row.tertiary : Theme.textSecond
        }
    }
    Item {
        id: trailingBox
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: row.trailing === "" ? 0 : (row.trailing === "undone" ? undoneText.implicitWidth : undoButton.implicitWidth)
        height: 18
        Text {
            id: undoneText
            objectName: "historyUndone"
            anchors.verticalCenter: parent.verticalCenter
            visible: row.trailing === "undone"
            text: qsTr("undone")
            textFormat: Text.PlainText
            font.pixelSize: Theme.fontCaption
            color: row.tertiary
        }
        PlainTextButton {
            id: undoButton
            objectName: "historyUndo"
            anchors.verticalCenter: parent.verticalCenter
            visible: row.trailing === "undo" || row.trailing === "redo"
            text: row.trailing === "redo" ? qsTr("Redo") : qsTr("Undo")
            pointSize: 10.5
            weight: Font.Medium
            color: Theme.accentInk
            onClicked: row.undoRequested()
        }
    }
}
