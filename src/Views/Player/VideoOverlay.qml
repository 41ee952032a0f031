import QtQuick
import QtMultimedia
import Quillmoor

// The video card over the working area while a video plays with its window shown: a header (the
// film glyph, the name, the picture's facts, minimise and close), the picture of the player's one
// media player (the whole picture, letterboxed in black, following every resize), and a footer with
// the position and back 10 s, play/pause, forward 10 s. Escape minimises to the bar; playback goes
// on. The picture continues from wherever playback is, since the player is never replaced.
FocusScope {
    id: overlay
    objectName: "videoOverlay"
    property PlayerBarModel model: PlayerBarModel {}
    focus: true
    Accessible.role: Accessible.Pane
    Accessible.name: qsTr("Video")
    Keys.onEscapePressed: overlay.model.minimiseVideo()
    Component.onCompleted: {
        if (source && picture.output)
            source.videoOutput = picture.output
        forceActiveFocus()
    }

    Rectangle { anchors.fill: parent; radius: 10; color: "black" } // the card is the picture's letterbox
    // The card is the window's content while it is up: a press anywhere on it stays here (nothing
    // beneath takes it, or the keys) and gives the card the keys back, so Escape minimises it.
    MouseArea {
        objectName: "videoCardArea"
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onPressed: overlay.forceActiveFocus()
        onWheel: (wheel) => { wheel.accepted = true }
    }

    Column {
        anchors.fill: parent
        anchors.margins: 10

        Rectangle {
            id: header
            width: parent.width
            height: 58
            color: Theme.surfaceMedia
            Row {
                x: 14
                anchors.verticalCenter: parent.verticalCenter
                spacing: 12
                Symbol {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "film.fill"; size: 14; weight: Font.DemiBold
                    color: Theme.accentInk
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 1
                    Text {
                        objectName: "videoTitle"
                        width: header.width - 160
                        text: overlay.model.active ? overlay.model.name : qsTr("Video")
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: Theme.fontSubheadline
                        font.weight: Font.Bold
                        color: Theme.textOnMedia
                    }
                    Text {
                        objectName: "videoFacts"
                        visible: overlay.model.videoFacts.length > 0
                        text: overlay.model.videoFacts.join("   ")
                        textFormat: Text.PlainText
                        font.pixelSize: Theme.fontFootnote
                        color: Theme.textOnMediaSecond
                    }
                }
            }
            Row {
                anchors.right: parent.right
                anchors.rightMargin: 14
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                CircleButton {
                    objectName: "videoMinimise"
                    symbol: "chevron.down"; size: 30; glyph: 13
                    tint: Theme.textOnMediaSecond
                    label: qsTr("Minimise to the player bar")
                    onClicked: overlay.model.minimiseVideo()
                }
                CircleButton {
                    objectName: "videoClose"
                    symbol: "xmark"; size: 30; glyph: 13
                    tint: Theme.textOnMediaSecond
                    label: qsTr("Close the player")
                    onClicked: overlay.model.stop()
                }
            }
        }

        Rectangle {
            width: parent.width
            height: parent.height - header.height - footer.height
            color: "black" // the picture's letterbox, whatever the look
            VideoPicture {
                id: picture
                pictureName: "videoPicture"
                anchors.fill: parent
                onOutputChanged: if (overlay.source && output) overlay.source.videoOutput = output
            }
        }

        Rectangle {
            id: footer
            width: parent.width
            height: 96
            color: Theme.surfaceMedia
            Column {
                anchors.fill: parent
                anchors.leftMargin: 14
                anchors.rightMargin: 14
                anchors.topMargin: 10
                spacing: 8
                Row {
                    width: parent.width
                    spacing: 10
                    Text {
                        objectName: "videoElapsed"
                        width: 52
                        anchors.verticalCenter: parent.verticalCenter
                        horizontalAlignment: Text.AlignRight
                        text: overlay.model.elapsedText
                        font.pixelSize: Theme.fontFootnote
                        color: Theme.textOnMediaSecond
                    }
                    ScrubBar {
                        id: videoScrub
                        objectName: "videoScrub"
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 2 * 52 - 20
                        value: overlay.model.displayTime
                        total: overlay.model.scrubTotal
                        barHeight: 5
                        accentOnHover: true
                        onEditingChanged: (editing) => {
                            if (editing) {
                                overlay.model.beginScrub()
                            } else {
                                overlay.model.endScrub()
                                videoScrub.value = Qt.binding(() => overlay.model.displayTime)
                            }
                        }
                        onMoved: (v) => overlay.model.scrubTo(v)
                    }
                    Text {
                        objectName: "videoTotal"
                        width: 52
                        anchors.verticalCenter: parent.verticalCenter
                        text: overlay.model.totalText
                        font.pixelSize: Theme.fontFootnote
                        color: Theme.textOnMediaSecond
                    }
                }
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 20
                    CircleButton {
                        objectName: "videoBack"
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "gobackward.10"; size: 30; glyph: 15
                        tint: Theme.textOnMediaSecond
                        label: qsTr("Back 10 seconds")
                        onClicked: overlay.model.skip(-10)
                    }
                    CircleButton {
                        objectName: "videoPlayPause"
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: overlay.model.playSymbol; size: 44; glyph: 18
                        filled: true
                        tint: Theme.textSecond
                        label: qsTr("Play / Pause")
                        onClicked: overlay.model.togglePlayPause()
                    }
                    CircleButton {
                        objectName: "videoForward"
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "goforward.10"; size: 30; glyph: 15
                        tint: Theme.textOnMediaSecond
                        label: qsTr("Forward 10 seconds")
                        onClicked: overlay.model.skip(10)
                    }
                }
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: "transparent"
        border.width: 1
        border.color: Theme.withAlpha(Theme.wash, 0.08)
    }

    // The player draws into this picture while the overlay is up: from the start (the player is
    // usually there before the overlay, and a change handler never sees a first value: see
    // Component.onCompleted above) and after any change of player.
    readonly property QtObject source: overlay.model.engine ? overlay.model.engine.videoSource : null
    onSourceChanged: if (source && picture.output) source.videoOutput = picture.output
    Component.onDestruction: if (source && source.videoOutput === picture.output) source.videoOutput = null
}
