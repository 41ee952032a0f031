import QtQuick
import Quillmoor

// The capsule "Scroll to continue" with a mouse whose wheel rolls and a pulsing chevron, telling
// that the stage pages by scrolling. It fades in (rising 14 points) once the stage has been still
// for 1.5 s, stays 9 s and fades out; any movement of the stage hides it at once and starts the
// wait again. Its glyphs move only while it shows. Screen readers skip it; it takes no clicks.
Item {
    id: cue
    property StageEngine engine
    property var ramp: []
    property bool shown: false
    readonly property color tint: ramp.length > 6 ? ramp[6] : Theme.textPrimary
    implicitWidth: shell.implicitWidth
    implicitHeight: shell.implicitHeight
    opacity: shown ? 1 : 0
    transform: Translate { y: cue.shown ? 0 : 14 }
    Accessible.ignored: true
    enabled: false

    Behavior on opacity { NumberAnimation { duration: 600; easing.type: Easing.OutCubic } }

    readonly property bool still: !engine || !engine.awake
    onStillChanged: restart()
    Component.onCompleted: restart()
    function restart() {
        shown = false
        hold.stop()
        if (still && visible)
            wait.restart()
        else
            wait.stop()
    }
    onVisibleChanged: restart()
    Timer {
        id: wait
        interval: 1500
        onTriggered: {
            cue.shown = true
            hold.restart()
        }
    }
    Timer {
        id: hold
        interval: 9000
        onTriggered: cue.shown = false
    }

    GlowSpot {
        anchors.centerIn: parent
        width: parent.width + 60
        height: parent.height + 60
        color: cue.ramp.length > 3 ? Theme.withAlpha(cue.ramp[3], 0.25) : "transparent"
    }
    Rectangle {
        id: shell
        implicitWidth: row.implicitWidth + 18 + 22
        implicitHeight: row.implicitHeight + 26
        width: implicitWidth
        height: implicitHeight
        radius: height / 2
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(1, 1, 1, 0.10) }
            GradientStop { position: 1; color: Qt.rgba(1, 1, 1, 0.04) }
        }
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.14)
        Row {
            id: row
            x: 18
            anchors.verticalCenter: parent.verticalCenter
            spacing: 13
            Rectangle {
                id: mouse
                width: 20
                height: 31
                radius: 10
                color: "transparent"
                border.width: 1.7
                border.color: cue.tint
                Rectangle {
                    id: wheel
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 3
                    height: 6
                    radius: 1.5
                    color: cue.tint
                    y: 5
                    SequentialAnimation on y {
                        running: cue.shown && Theme.animate
                        loops: Animation.Infinite
                        NumberAnimation { from: 5; to: 16; duration: 910; easing.type: Easing.OutQuad }
                    }
                }
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Scroll to continue")
                textFormat: Text.PlainText
                font.pixelSize: 15
                font.weight: Font.Medium
                color: Theme.textPrimary
            }
            Symbol {
                anchors.verticalCenter: parent.verticalCenter
                name: "chevron.down"
                size: 12
                weight: Font.DemiBold
                color: cue.tint
                SequentialAnimation on opacity {
                    running: cue.shown && Theme.animate
                    loops: Animation.Infinite
                    NumberAnimation { from: 0.35; to: 1; duration: 628; easing.type: Easing.InOutSine }
                    NumberAnimation { from: 1; to: 0.35; duration: 628; easing.type: Easing.InOutSine }
                }
            }
        }
    }
}
