import QtQuick
import Quillmoor

// The strip across the top of the window. While nothing plays it is the top bar (the fact ticker
// over the ambient light); while an item is loaded it is the transport: a 3-point progress line over
// a 72-point deck with the now-playing block (thumbnail, title, format chips, subtitle), the
// transport block (shuffle, previous, play/pause, next, repeat; the scrub row with elapsed and
// total time) and the right-hand controls (level pulse, video window, close, mute, volume).
// Everything shown is read from the player and every control calls it (PlayerBarModel).
Item {
    id: bar
    objectName: "playerBar"
    property real windowControlGutter: 0
    property PlayerBarModel model: PlayerBarModel {}
    readonly property bool active: model.active
    // Tests and the gallery show a pointer-less hover on the scrub bar.
    property bool previewScrubHover: false

    implicitHeight: active ? 75 : idle.implicitHeight
    Accessible.role: Accessible.ToolBar
    Accessible.name: active ? qsTr("Player") : qsTr("Top bar")

    // The keyboard's media keys while the window has the focus (the desktop's own go over MPRIS).
    Shortcut { sequences: ["Media Play", "Toggle Media Play/Pause", "Media Pause"]; context: Qt.ApplicationShortcut; onActivated: bar.model.togglePlayPause() }
    Shortcut { sequence: "Media Next"; context: Qt.ApplicationShortcut; onActivated: bar.model.next() }
    Shortcut { sequence: "Media Previous"; context: Qt.ApplicationShortcut; onActivated: bar.model.previous() }
    Shortcut { sequence: "Media Stop"; context: Qt.ApplicationShortcut; onActivated: bar.model.stop() }

    TopBar {
        id: idle
        anchors.fill: parent
        visible: !bar.active
    }

    Item {
        id: deckFace
        objectName: "playerDeck"
        anchors.fill: parent
        visible: bar.active

        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0; color: Theme.bar }
                GradientStop { position: 1; color: Theme.base }
            }
        }

        // The progress line.
        Item {
            id: progressLine
            objectName: "playerProgress"
            width: parent.width
            height: 3
            Rectangle { anchors.fill: parent; color: Theme.withAlpha(Theme.wash, 0.08) }
            Rectangle {
                objectName: "playerProgressFill"
                height: parent.height
                width: parent.width * bar.model.progress
                color: Theme.accent
                Behavior on width {
                    enabled: !bar.model.scrubbing && !Theme.reduceMotion
                    NumberAnimation { duration: 250; easing.type: Easing.Linear }
                }
            }
        }

        Item {
            id: deck
            y: 3
            width: parent.width
            height: 72

            // Now playing.
            Row {
                id: nowPlaying
                x: 14 + bar.windowControlGutter
                width: 290
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                Thumb {
                    width: 40; height: 40
                    side: 40; corner: 6
                    lights: true
                    path: bar.model.path
                    modified: bar.model.modified
                    fileSize: bar.model.fileSize
                    kind: bar.model.kindValue
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 240
                    spacing: 2
                    Text {
                        objectName: "playerTitle"
                        width: parent.width
                        text: bar.model.title
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: Theme.fontCallout
                        font.weight: Font.Medium
                        color: Theme.textPrimary
                    }
                    Row {
                        spacing: 5
                        Chip { visible: text.length > 0; text: bar.model.bpmChip; tone: ColorMath.hexOf(Theme.accent) }
                        Chip { visible: text.length > 0; text: bar.model.sampleRateChip }
                        Chip { visible: text.length > 0; text: bar.model.resolutionChip }
                        Text {
                            visible: text.length > 0
                            anchors.verticalCenter: parent.verticalCenter
                            text: bar.model.subtitle
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            width: Math.min(implicitWidth, 160)
                            font.pixelSize: Theme.fontFootnote
                            color: Theme.textTertiary
                        }
                    }
                }
            }

            // Transport.
            Column {
                id: transport
                anchors.centerIn: parent
                // Centred in the room between the now-playing block and the right-hand controls.
                anchors.horizontalCenterOffset: (nowPlaying.x + nowPlaying.width + deck.width - right.width - 14) / 2 - deck.width / 2
                spacing: 5
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 12
                    CircleButton {
                        objectName: "playerShuffle"
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "shuffle"; size: 24; glyph: 11
                        tint: bar.model.shuffle ? Theme.accentInk : Theme.textSecond
                        label: qsTr("Shuffle")
                        onClicked: bar.model.toggleShuffle()
                    }
                    CircleButton {
                        objectName: "playerPrevious"
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "backward.fill"; size: 24; glyph: 12
                        tint: Theme.textSecond
                        label: qsTr("Previous")
                        onClicked: bar.model.previous()
                    }
                    CircleButton {
                        objectName: "playerPlayPause"
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: bar.model.playSymbol; size: 32; glyph: 13
                        filled: true
                        tint: Theme.textSecond
                        label: qsTr("Play / Pause")
                        onClicked: bar.model.togglePlayPause()
                    }
                    CircleButton {
                        objectName: "playerNext"
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "forward.fill"; size: 24; glyph: 12
                        tint: Theme.textSecond
                        label: qsTr("Next")
                        onClicked: bar.model.next()
                    }
                    CircleButton {
                        objectName: "playerRepeat"
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: bar.model.repeatSymbol; size: 24; glyph: 11
                        tint: bar.model.repeatOn ? Theme.accentInk : Theme.textSecond
                        label: qsTr("Repeat")
                        onClicked: bar.model.cycleRepeat()
                    }
                }
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 9
                    Text {
                        objectName: "playerElapsed"
                        width: 40
                        anchors.verticalCenter: parent.verticalCenter
                        horizontalAlignment: Text.AlignRight
                        text: bar.model.elapsedText
                        font.pixelSize: Theme.fontFootnote
                        color: Theme.textSecond
                    }
                    ScrubBar {
                        id: positionBar
                        objectName: "playerScrub"
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.max(260, Math.min(520, deck.width - 2 * Math.max(nowPlaying.x + nowPlaying.width, right.width + 14) - 120))
                        value: bar.model.displayTime
                        total: bar.model.scrubTotal
                        barHeight: 4
                        accentOnHover: true
                        previewHover: bar.previewScrubHover
                        // A drag writes `value` itself; once it ends the bar follows the player again.
                        onEditingChanged: (editing) => {
                            if (editing) {
                                bar.model.beginScrub()
                            } else {
                                bar.model.endScrub()
                                positionBar.value = Qt.binding(() => bar.model.displayTime)
                            }
                        }
                        onMoved: (v) => bar.model.scrubTo(v)
                    }
                    Text {
                        objectName: "playerTotal"
                        width: 40
                        anchors.verticalCenter: parent.verticalCenter
                        text: bar.model.totalText
                        font.pixelSize: Theme.fontFootnote
                        color: Theme.textTertiary
                    }
                }
            }

            // Right-hand controls.
            Row {
                id: right
                anchors.right: parent.right
                anchors.rightMargin: 14
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                LevelPulse {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 30; height: 16
                    active: bar.model.playing
                    levels: bar.model.levels
                }
                CircleButton {
                    objectName: "playerVideo"
                    visible: bar.model.isVideo
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "play.rectangle.fill"; size: 26; glyph: 13
                    tint: bar.model.showVideo ? Theme.accentInk : Theme.textSecond
                    label: qsTr("Show the video window")
                    onClicked: bar.model.toggleVideo()
                }
                CircleButton {
                    objectName: "playerClose"
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "xmark"; size: 26; glyph: 11
                    tint: Theme.textSecond
                    label: qsTr("Close the player")
                    onClicked: bar.model.stop()
                }
                CircleButton {
                    objectName: "playerMute"
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: bar.model.volumeSymbol; size: 26; glyph: 12
                    tint: Theme.textSecond
                    label: qsTr("Mute")
                    onClicked: bar.model.toggleMute()
                }
                ScrubBar {
                    id: volumeBar
                    objectName: "playerVolume"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 78
                    total: 1
                    barHeight: 3
                    accentOnHover: true
                    value: bar.model.volumeShown
                    Accessible.name: qsTr("Volume")
                    onMoved: (v) => {
                        bar.model.setVolumeFromBar(v)
                        volumeBar.value = Qt.binding(() => bar.model.volumeShown)
                    }
                }
            }
        }

        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Theme.firm(Theme.edgeSubtle)
        }
    }
}
