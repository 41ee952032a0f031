import QtQuick
import Quillmoor

// The welcome page's mock window: a title bar with three lights and "Quillmoor — Dashboard" over a
// picture of the dashboard (0.62 of its width tall; empty when the picture is missing), on #0C0A14,
// rounded 22 with a faint border, over two shadows (the accent's glow above, a deep black one
// below) painted once on the processor.
Item {
    id: frame
    property var ramp: []
    readonly property real pictureHeight: 0.62 * width
    implicitHeight: 36 + pictureHeight
    height: implicitHeight

    StageLook { id: heroLook }

    ShadowPlate {
        anchors.fill: parent
        anchors.margins: -120
        margin: 120
        radius: 22
        shadowColor: frame.ramp.length > 3 ? Theme.withAlpha(frame.ramp[3], 0.28) : "transparent"
        blur: 60
        offsetY: -10
        outsideOnly: true
    }
    ShadowPlate {
        anchors.fill: parent
        anchors.margins: -120
        margin: 120
        radius: 22
        shadowColor: Qt.rgba(0, 0, 0, 0.6)
        blur: 40
        offsetY: 30
        outsideOnly: true
    }
    Rectangle {
        id: body
        anchors.fill: parent
        radius: 22
        color: "#0C0A14"
        clip: true
        Rectangle {
            width: parent.width
            height: 36
            color: Qt.rgba(1, 1, 1, 0.03)
            Row {
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: 7
                Repeater {
                    model: ["#FF5F57", "#FEBC2E", "#28C840"]
                    delegate: Rectangle { required property string modelData; width: 10; height: 10; radius: 5; color: modelData }
                }
            }
            Text {
                anchors.centerIn: parent
                text: qsTr("Quillmoor — Dashboard")
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5) : Theme.textTertiary
            }
        }
        OnboardingHeroPicture {
            objectName: "heroPicture"
            // Drawn in the artwork's violet, turned toward the accent.
            hue: heroLook.pictureHue
            saturation: heroLook.pictureSaturation
            y: 36
            width: parent.width
            height: frame.pictureHeight
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: 22
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.1)
    }
}
