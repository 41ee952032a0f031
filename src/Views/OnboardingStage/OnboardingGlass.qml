import QtQuick
import Quillmoor

// The glass panel the first run's cards sit on, drawn round its content: a soft drop shadow (black
// 0.5, blur 30, 24 points down, only outside the panel), a translucent dark-violet body, then the
// content, then a halo of four accent rings and a brighter border as the panel rises past the
// stage's reading line (`pageY`: where it sits on its page, as a share of the stage height), a
// faint light along its top edge, and a sheen that follows the pointer and fades out where it left.
// Every layer is painted, so the panel looks the same under the software renderer. The content is
// the panel's child; the panel takes its size from its first child's implicit size.
Item {
    id: glass
    objectName: "onboardingGlass"
    property real radius: 16
    property real pageY: 0.9
    default property alias content: slot.data
    readonly property real reveal: look.reveal
    // Where the pointer last was over the panel; kept when it leaves, so the sheen fades out there.
    property point lastHover: Qt.point(0, 0)
    implicitWidth: slot.children.length > 0 ? slot.children[0].implicitWidth : 0
    implicitHeight: slot.children.length > 0 ? slot.children[0].implicitHeight : 0

    StageLook { id: look; y: glass.pageY }

    ShadowPlate {
        objectName: "glassShadow"
        anchors.fill: parent
        anchors.margins: -70
        margin: 70
        radius: glass.radius
        shadowColor: Qt.rgba(0, 0, 0, 0.5)
        blur: 30
        offsetY: 24
        outsideOnly: true
    }
    StagePlate {
        objectName: "glassBody"
        anchors.fill: parent
        radius: glass.radius
        fill: [Qt.rgba(38 / 255, 29 / 255, 66 / 255, 0.74), Qt.rgba(13 / 255, 10 / 255, 24 / 255, 0.78)]
    }
    Item {
        id: slot
        // An entrance declared in the panel lands here with its content; it moves the whole panel.
        readonly property Item scrubbedElement: glass
        anchors.fill: parent
    }
    StagePlate {
        objectName: "glassRim"
        anchors.fill: parent
        anchors.margins: -16   // room for the widest ring
        margin: 16
        radius: glass.radius
        rings: look.glassRings
        borderColor: Theme.firm(look.glassBorder, Theme.increasedContrast)
        topLight: true
    }
    StageSheen {
        anchors.fill: parent
        radius: glass.radius
        hover: glass.lastHover
        ramp: look.ramp
        opacity: pointer.hovered ? 1 : 0
        visible: opacity > 0
        Behavior on opacity {
            enabled: look.motion
            NumberAnimation { duration: 350; easing.type: Easing.OutCubic }
        }
    }
    HoverHandler {
        id: pointer
        onPointChanged: if (hovered) glass.lastHover = point.position
    }
}
