import QtQuick
import QtMultimedia
import Quillmoor

// The quick preview of one file, 880 × 620: a header band (the kind's symbol in the kind's colour,
// the name on one line, the size text, Close) over the file itself: a picture or PDF page drawn at
// the sheet's size, a song or film playing in the sheet's own player (it starts by itself and ends
// with the sheet), the first 1 MiB of a text or code file, or else the file's icon and facts.
// Close, Escape and Space close it (the host's `closed`).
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

    Keys.onEscapePressed: sheet.closed()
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
                font.pixelSize: 14
                font.weight: Font.Bold
                color: Theme.textPrimary
            }
            Text {
                objectName: "previewSize"
                anchors.verticalCenter: parent.verticalCenter
                text: sheetModel.sizeText
                textFormat: Text.PlainText
                font.pixelSize: 12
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

    Item {
        id: content
        objectName: "previewContent"
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12
        clip: true

        PictureItem {
            objectName: "previewPicture"
            anchors.fill: parent
            visible: sheetModel.body === "picture"
            image: sheetModel.picture
            fill: false
        }

        Flickable {
            objectName: "previewText"
            anchors.fill: parent
            visible: sheetModel.body === "text"
            contentWidth: width
            contentHeight: textBody.implicitHeight
            clip: true
            TextEdit {
                id: textBody
                width: parent.width
                readOnly: true
                selectByMouse: true
                text: sheetModel.body === "text" ? sheetModel.text : ""
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.WrapAnywhere
                font.family: "monospace"
                font.pixelSize: 12
                color: Theme.textPrimary
            }
        }

        Loader {
            objectName: "previewMedia"
            anchors.fill: parent
            active: sheetModel.body === "media"
            sourceComponent: Item {
                // Without a sound device a film plays silent: Qt's FFmpeg player would write its
                // sound into a sink that never opened (and crash).
                MediaDevices { id: devices }
                AudioOutput { id: sound }
                MediaPlayer {
                    id: player
                    source: sheetModel.url
                    audioOutput: devices.audioOutputs.length > 0 ? sound : null
                    videoOutput: picture.output
                    Component.onCompleted: play()
                }
                VideoPicture {
                    id: picture
                    anchors.fill: parent
                    visible: sheetModel.isVideo
                }
                Column {
                    visible: !sheetModel.isVideo
                    anchors.centerIn: parent
                    spacing: 12
                    Thumb {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 160; height: 160
                        side: 160; corner: 12
                        lights: true
                        path: sheetModel.path
                        modified: sheetModel.modified
                        fileSize: sheetModel.fileSize
                        kind: sheetModel.kindValue
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: sheetModel.timeText(player.position / 1000) + " / " + sheetModel.timeText(player.duration / 1000)
                        font.pixelSize: 12
                        color: Theme.textSecond
                    }
                }
                ScrubBar {
                    id: previewScrub
                    anchors.bottom: parent.bottom
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: parent.width - 40
                    total: Math.max(player.duration / 1000, 0.001)
                    value: player.position / 1000
                    barHeight: 4
                    onMoved: (v) => player.position = Math.round(v * 1000)
                    onEditingChanged: (editing) => { if (!editing) previewScrub.value = Qt.binding(() => player.position / 1000) }
                }
                Component.onDestruction: player.stop()
            }
        }

        Column {
            objectName: "previewFacts"
            visible: sheetModel.body === "facts"
            anchors.centerIn: parent
            spacing: 10
            Thumb {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 128; height: 128
                side: 128; corner: 10
                lights: false
                path: sheetModel.path
                modified: sheetModel.modified
                fileSize: sheetModel.fileSize
                kind: sheetModel.kindValue
            }
            Repeater {
                model: sheetModel.facts
                Text {
                    required property string modelData
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: modelData
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    color: Theme.textSecond
                }
            }
        }
    }
}
