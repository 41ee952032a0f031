import QtQuick
import Quillmoor

// The privacy page's emblem: two dashed rings, the eclipse turned by the scroll (its lit edge swings
// from about 104 degrees a page before, through 120 at rest, to about -16 a page after; still at 0
// with motion off), and the caption "0" over "files uploaded to anyone, ever". Screen readers hear
// "Zero files uploaded.".
Item {
    id: emblem
    property real side: 300
    property var ramp: []
    readonly property real disc: 0.74 * side
    readonly property real turn: {
        const r = StageContext.pos - StageContext.page
        if (!StageContext.motion)
            return 0
        return Math.min(Math.max(1.5 - 0.9 * Math.abs(r), 0), 1) * 190 - 70 - 60 * r
    }
    implicitWidth: side
    implicitHeight: side
    Accessible.role: Accessible.StaticText
    Accessible.name: qsTr("Zero files uploaded.")

    OnboardingEclipseItem {
        anchors.fill: parent
        rings: true
        ramp: emblem.ramp
    }
    OnboardingEclipseItem {
        objectName: "eclipseBody"
        anchors.fill: parent
        anchors.margins: -0.22 * emblem.disc   // room for the halo
        ramp: emblem.ramp
        disc: emblem.disc
        rotation: emblem.turn
        Accessible.ignored: true
    }
    Column {
        anchors.centerIn: parent
        spacing: 4
        Accessible.ignored: true
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "0"
            textFormat: Text.PlainText
            font.pixelSize: Math.max(1, 0.42 * emblem.disc)
            font.weight: Font.Thin
            font.letterSpacing: -0.02 * emblem.disc
            color: Theme.textPrimary
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 0.7 * emblem.disc
            text: qsTr("files uploaded to anyone, ever")
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: Math.max(0.045 * emblem.disc, 10)
            color: Theme.textSecond
        }
    }
}
