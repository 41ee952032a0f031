import QtQuick
import Quillmoor

// The introduction's accent page until it is built: its pill and heading, and the view's "Next".
Item {
    id: page
    objectName: "onboardingPersonalizePage"
    readonly property real stageHeight: StageContext.size.height
    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 112, 780)
        spacing: 22
        OnboardingPill {
            anchors.horizontalCenter: parent.horizontalCenter
            title: qsTr("Personalize")
            pageY: 0.4
        }
        OnboardingHeading {
            width: parent.width
            size: Math.min(0.07 * page.stageHeight, 52)
            maxWidth: 780
            runs: [{ text: qsTr("Personalize"), accent: true }]
        }
    }
}
