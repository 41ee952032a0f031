import QtQuick
import QtMultimedia
import Quillmoor

// One file shown as itself at the size it is given (what `model` reads of it): a picture or PDF page,
// a song or film in a player of its own, the first 1 MiB of a text or code file, or else the file's
// icon and facts. The player is made once the file has been read as media (`loading` ends), and only
// a film's player draws into the picture: Qt's player renders a song's cover art as a film without a
// frame rate and dies of a division by zero. The preview sheet's player starts by itself
// (`autostart`); without it the player waits for its Play button. The player ends with the item.
Item {
    id: preview
    property PreviewSheetModel model: PreviewSheetModel { }
    property bool autostart: true
    clip: true

    PictureItem {
        objectName: "previewPicture"
        anchors.fill: parent
        visible: preview.model.body === "picture"
        image: preview.model.picture
        fill: false
    }

    Flickable {
        objectName: "previewText"
        anchors.fill: parent
        visible: preview.model.body === "text"
        contentWidth: width
        contentHeight: textBody.implicitHeight
        clip: true
        TextEdit {
            id: textBody
            width: parent.width
            readOnly: true
            selectByMouse: true
            text: preview.model.body === "text" ? preview.model.text : ""
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.WrapAnywhere
            font.family: "monospace"
            font.pixelSize: Theme.fontBody
            color: Theme.textPrimary
        }
    }

    Loader {
        objectName: "previewMedia"
        anchors.fill: parent
        active: preview.model.body === "media" && !preview.model.loading
        sourceComponent: Item {
            // Without a sound device a film plays silent: Qt's FFmpeg player would write its
            // sound into a sink that never opened (and crash).
            MediaDevices { id: devices }
            AudioOutput { id: sound }
            MediaPlayer {
                id: player
                source: preview.model.url
                audioOutput: devices.audioOutputs.length > 0 ? sound : null
                videoOutput: preview.model.isVideo ? picture.output : null
                Component.onCompleted: if (preview.autostart) play()
            }
            VideoPicture {
                id: picture
                anchors.fill: parent
                visible: preview.model.isVideo
            }
            Column {
                visible: !preview.model.isVideo
                anchors.centerIn: parent
                spacing: 12
                Thumb {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 160; height: 160
                    side: 160; corner: 12
                    lights: true
                    path: preview.model.path
                    modified: preview.model.modified
                    fileSize: preview.model.fileSize
                    kind: preview.model.kindValue
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: preview.model.timeText(player.position / 1000) + " / " + preview.model.timeText(player.duration / 1000)
                    font.pixelSize: Theme.fontBody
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
            CircleButton {
                objectName: "previewPlay"
                visible: !preview.autostart
                anchors.bottom: previewScrub.top
                anchors.bottomMargin: 12
                anchors.horizontalCenter: parent.horizontalCenter
                readonly property bool playing: player.playbackState === MediaPlayer.PlayingState
                symbol: playing ? "pause.fill" : "play.fill"
                size: 40; glyph: 16
                tint: Theme.textPrimary
                label: playing ? qsTr("Pause") : qsTr("Play")
                onClicked: playing ? player.pause() : player.play()
            }
            Component.onDestruction: player.stop()
        }
    }

    Column {
        objectName: "previewFacts"
        visible: preview.model.body === "facts"
        anchors.centerIn: parent
        spacing: 10
        Thumb {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 128; height: 128
            side: 128; corner: 10
            lights: false
            path: preview.model.path
            modified: preview.model.modified
            fileSize: preview.model.fileSize
            kind: preview.model.kindValue
        }
        Repeater {
            model: preview.model.facts
            Text {
                required property string modelData
                anchors.horizontalCenter: parent.horizontalCenter
                text: modelData
                textFormat: Text.PlainText
                font.pixelSize: Theme.fontCallout
                color: Theme.textSecond
            }
        }
    }
}
