import QtQuick
import QtMultimedia
import Quillmoor

// The quick preview of one file, 880 × 620: a header band (the kind's symbol in the kind's colour,
// the name on one line, the size text, Close) over the file itself: a picture or PDF page drawn at
// the sheet's size, a song or film playing in the sheet's own player (it starts by itself and ends
// with the sheet), the first 1 MiB of a text or code file, or else the file's icon and facts.
// Close and Space close it (the host's `closed`; Escape comes through the window's presenter).
FocusScope {
    id: sheet
    objectName: "previewSheet"
    property alias path: sheetModel.path
    readonly property PreviewSheetModel model: PreviewSheetModel { id: sheetModel; pixelSide: Math.round(760 * sheet.Screen.devicePixelRatio) }
    signal closed()
    implicitWidth: 880
    implicitHeight: 620
    focus: true
    Accessible.role: Accessible.Dialog
    Accessible.name: sheetModel.name

    Keys.onSpacePressed: sheet.closed()

    Rectangle { anchors.fill: parent; radius: 12; color: Theme.panel; border.width: 1; border.color: Theme.firmEdgeSubtle }

    Rectangle {
        id: header
        objectName: "previewHeader"
        width: parent.width
        height: 48
        radius: 12
        color: Theme.panelRaised
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 12; color: Theme.panelRaised }
        Row {
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10
            Symbol {
                objectName: "previewKindSymbol"
                anchors.verticalCenter: parent.verticalCenter
                name: sheetModel.symbol
                size: 13
                weight: Font.DemiBold
                color: Theme.categoryColor(sheetModel.tone, Theme.colorStep)
            }
            Text {
                objectName: "previewName"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, header.width - 200)
                text: sheetModel.name
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                maximumLineCount: 1
                font.pixelSize: Theme.fontSubheadline
                font.weight: Font.Bold
                color: Theme.textPrimary
            }
            Text {
                objectName: "previewSize"
                anchors.verticalCenter: parent.verticalCenter
                text: sheetModel.sizeText
                textFormat: Text.PlainText
                font.pixelSize: Theme.fontBody
                color: Theme.textSecond
            }
        }
        CircleButton {
            objectName: "previewClose"
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            symbol: "xmark"; size: 28; glyph: 12
            tint: Theme.textSecond
            label: qsTr("Close")
            onClicked: sheet.closed()
        }
    }

    FilePreview {
        id: content
        objectName: "previewContent"
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12
        model: sheetModel
        autostart: true
    }
}
