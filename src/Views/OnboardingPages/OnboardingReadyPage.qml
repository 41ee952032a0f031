import QtQuick
import Quillmoor

// The introduction's last page: behind it the top of a dark planet with a glowing edge that rises
// into place as the page scrolls in; over it the pill "Ready", the heading, one sentence on the tour
// that follows, and "Start using Quillmoor", which ends the introduction (`finish`; the view passes
// its forward press). Every measure follows the stage (StageContext): W x H below.
Item {
    id: page
    objectName: "onboardingReadyPage"
    signal finish()
    readonly property real stageHeight: StageContext.size.height
    readonly property real pos: StageContext.pos
    readonly property int index: StageContext.page
    readonly property real rise: smooth(1 - 1.1 * (index - pos))
    readonly property real glow: smooth((0.62 * stageHeight + pos * stageHeight - ((index + 0.64) * stageHeight - 60)) / 60)
    function smooth(v) {
        const u = Math.min(Math.max(v, 0), 1)
        return u * u * (3 - 2 * u)
    }

    StageLook { id: look }

    Item {
        id: horizon
        objectName: "readyHorizon"
        width: parent.width
        height: parent.height
        y: (1 - page.rise) * 120
        Accessible.ignored: true
        OnboardingHorizonItem { anchors.fill: parent; ramp: look.ramp; part: OnboardingHorizonItem.Halo }
        OnboardingHorizonItem { anchors.fill: parent; ramp: look.ramp; part: OnboardingHorizonItem.HaloGlow; opacity: page.glow }
        OnboardingHorizonItem { anchors.fill: parent; ramp: look.ramp; part: OnboardingHorizonItem.Planet }
        OnboardingHorizonItem { anchors.fill: parent; ramp: look.ramp; part: OnboardingHorizonItem.RimGlow; opacity: page.glow }
        Item {
            x: parent.width / 2 - 1
            y: 0.64 * parent.height - 1
            width: 2
            height: 2
            StageContext.anchor: "horizonApex"
        }
    }

    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width
        topPadding: 0.2 * page.stageHeight
        spacing: 0
        OnboardingPill {
            anchors.horizontalCenter: parent.horizontalCenter
            title: qsTr("Ready")
            pageY: 0.26
            StageContext.anchor: "pill4"
            StageScrub { kind: StageLook.Up; y: 0.26; delay: 0; x: 0.5 }
        }
        Item { width: 1; height: 22 }
        OnboardingHeading {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width - 48, 780)
            size: Math.min(0.1 * page.stageHeight, 72)
            maxWidth: 780
            runs: [{ text: qsTr("You’re"), accent: false }, { text: qsTr("all set."), accent: true }]
        }
        Item { width: 1; height: 20 }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("A short tour of the app starts you off — skip it any time.")
            textFormat: Text.PlainText
            font.pixelSize: 16
            color: Theme.textSecond
            StageScrub { kind: StageLook.Up; y: 0.45; delay: 0.1; x: 0.5 }
        }
        Item { width: 1; height: 30 }
        OnboardingPrimaryButton {
            id: start
            objectName: "onboardingDone"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(300, implicitWidth + 80)
            title: qsTr("Start using Quillmoor")
            StageContext.anchor: "readyButton"
            onTriggered: page.finish()
            StageScrub { kind: StageLook.Rise; y: 0.56; delay: 0.2; x: 0.5 }
        }
    }
}
