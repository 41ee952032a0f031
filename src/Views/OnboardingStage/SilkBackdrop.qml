import QtQuick
import Quillmoor

// The silk video: a looping, soundless clip whose brightness pattern is recoloured on every frame
// with `ramp` (0xRRGGBB numbers, darkest first), melting to a new ramp over `melt` seconds, on a
// black ground. With `veil` the frames are darkened by a violet-black veil, denser toward the bottom,
// that bakes in `videoOpacity`; without it the video shows at `videoOpacity`. It fades in over 0.9 s
// once the first frame shows, and plays only while its window is shown (not hidden or minimised).
// The program decodes the clip itself (SilkFrameItem, on a worker, at most `gradeWidth` wide).
// Through a graphics API the grade is a shader over the clip's grey frames; under Qt Quick's software
// renderer (where shaders draw nothing) each frame is graded on that worker, and no more than
// `softwareRate` frames a second are shown (the clip keeps its pace): there every frame repaints the
// window beneath and above the video on the processor. A clip that cannot be read leaves the ground
// alone.
Item {
    id: root
    property var ramp: []
    property real melt: 0.55
    property bool veil: true
    property real videoOpacity: 0.5
    property real gradeWidth: 720
    property real softwareRate: 8
    property url source: "qrc:/Quillmoor/OnboardingStage/welcome-silk.mp4"
    readonly property bool software: GraphicsInfo.api === GraphicsInfo.Software
    readonly property bool shown: visible && Window.window !== null && Window.visibility !== Window.Hidden
                                  && Window.visibility !== Window.Minimized
    readonly property bool playing: frames.playing
    readonly property alias tint: tint
    readonly property alias frames: frames
    property bool risen: false

    Accessible.ignored: true
    Rectangle {
        objectName: "silkGround"
        anchors.fill: parent
        color: "black"
    }
    SilkTint {
        id: tint
        ramp: root.ramp
        melt: root.melt
    }
    Item {
        id: videoLayer
        anchors.fill: parent
        opacity: root.risen ? (root.veil ? 1 : root.videoOpacity) : 0
        Behavior on opacity {
            enabled: Theme.animate
            NumberAnimation { duration: 900; easing.type: Easing.OutCubic }
        }
        SilkFrameItem {
            id: frames
            objectName: "silkFrames"
            anchors.fill: parent
            source: root.source
            running: root.shown
            grade: root.software
            tint: root.tint
            veil: root.veil
            videoOpacity: root.videoOpacity
            gradeWidth: root.gradeWidth
            maxRate: root.software ? root.softwareRate : 0
            onGraded: root.risen = true
        }
        Loader {
            anchors.fill: parent
            active: !root.software
            sourceComponent: shadedFace
        }
    }

    // The shader's face: the grey frames (hidden) graded into the ramp with the veil.
    Component {
        id: shadedFace
        Item {
            ShaderEffectSource {
                id: greyFrames
                sourceItem: frames
                hideSource: true
                visible: false
                textureSize: Qt.size(Math.max(2, Math.round(Math.min(width, root.gradeWidth))),
                                     Math.max(2, Math.round(height * Math.min(width, root.gradeWidth) / Math.max(1, width))))
                anchors.fill: parent
            }
            ShaderEffect {
                objectName: "silkShade"
                anchors.fill: parent
                property variant source: greyFrames
                property real stopCount: tint.stopCount
                property real veilTop: root.veil ? 1 - Math.pow(0.7 * root.videoOpacity, 2.2) : 0
                property real veilBottom: root.veil ? 1 - Math.pow(0.28 * root.videoOpacity, 2.2) : 0
                property vector4d veilColour: Qt.vector4d(0.02 / 12.92, 0.016 / 12.92, 0.04 / 12.92, 1)
                property vector4d s0: tint.stops[0]
                property vector4d s1: tint.stops[1]
                property vector4d s2: tint.stops[2]
                property vector4d s3: tint.stops[3]
                property vector4d s4: tint.stops[4]
                property vector4d s5: tint.stops[5]
                property vector4d s6: tint.stops[6]
                property vector4d s7: tint.stops[7]
                property vector4d s8: tint.stops[8]
                fragmentShader: "qrc:/Quillmoor/shaders/silkgrade.frag.qsb"
            }
        }
    }
}
