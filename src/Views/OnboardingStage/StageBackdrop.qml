import QtQuick
import Quillmoor

// What lies behind the first run's pages: the silk video graded in the accent with its veil (the
// video at half strength, graded at most 720 pixels wide), and the light over it, which follows the
// stage's position and the pointer. Palette changes melt over 0.55 s. With motion off neither is
// shown and the video does not play (what lies beneath, the still gradient, stands in for them).
Item {
    id: backdrop
    objectName: "stageBackdrop"
    property real pos: 0
    property bool motion: true
    property var ambience: []
    property bool pointerPresent: false
    property point pointer: Qt.point(0, 0)
    readonly property alias silk: silk
    readonly property alias light: light

    Accessible.ignored: true
    SilkBackdrop {
        id: silk
        objectName: "silkBackdrop"
        anchors.fill: parent
        visible: backdrop.motion   // hidden, it does not play
        ramp: backdrop.ambience
        melt: backdrop.motion ? 0.55 : 0
        veil: true
        videoOpacity: 0.5
        gradeWidth: 720
    }
    OnboardingLight {
        id: light
        objectName: "onboardingLight"
        anchors.fill: parent
        visible: backdrop.motion
        pos: backdrop.pos
        ramp: backdrop.ambience
        pointerPresent: backdrop.pointerPresent
        pointer: backdrop.pointer
    }
}
