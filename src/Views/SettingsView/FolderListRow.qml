import QtQuick
import QtQuick.Templates as T
import Quillmoor

// One folder of a user-edited folder list in a settings pane: a folder symbol, the path (plain text,
// cut at its beginning so the end stays visible) and a remove button; an optional note under it. The
// row changes nothing itself: `removed` asks the pane that owns the list to drop the path.
Column {
    id: row
    property string path
    property string note
    signal removed()

    width: parent ? parent.width : implicitWidth
    spacing: Theme.spaceXXS

    readonly property color quiet: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5) : Theme.textTertiary

    Item {
        width: row.width
        height: Math.max(pathText.implicitHeight, 18)
        Symbol {
            id: folderSymbol
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            name: "folder"
            size: Theme.fontCaption
            color: row.quiet
        }
        Text {
            id: pathText
            objectName: "folderListPath"
            anchors.left: folderSymbol.right
            anchors.leftMargin: Theme.spaceM
            anchors.right: remove.left
            anchors.rightMargin: Theme.spaceM
            anchors.verticalCenter: parent.verticalCenter
            text: row.path
            textFormat: Text.PlainText
            elide: Text.ElideLeft
            maximumLineCount: 1
            font.pixelSize: Theme.fontFootnote
            color: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textSecond, 0.45) : Theme.textSecond
        }
        T.AbstractButton {
            id: remove
            objectName: "folderListRemove"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: 18
            implicitHeight: 18
            hoverEnabled: true
            focusPolicy: Qt.StrongFocus
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Remove")
            Accessible.description: row.path
            onClicked: row.removed()
            contentItem: Symbol {
                name: "xmark.circle.fill"
                size: Theme.fontFootnote
                color: remove.hovered ? Theme.textSecond : row.quiet
            }
            background: Rectangle {
                radius: width / 2
                color: "transparent"
                border.width: 2
                border.color: Theme.focusRing
                visible: remove.visualFocus
            }
        }
    }
    Text {
        visible: row.note.length > 0
        x: 18
        width: row.width - x
        text: row.note
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: Theme.fontCaption
        color: row.quiet
    }
}
