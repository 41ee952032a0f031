import QtQuick
import Quillmoor

// The introduction's optional sign-in page until it is built: its pill and heading, and the view's "Next".
Item {
    id: page
    objectName: "onboardingAccountPage"
    readonly property real stageHeight: StageContext.size.height
    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 112, 780)
        spacing: 22
        OnboardingPill {
            anchors.horizontalCenter: parent.horizontalCenter
            title: qsTr("Account")
            pageY: 0.4
        }
        OnboardingHeading {
            width: parent.width
            size: Math.min(0.07 * page.stageHeight, 52)
            maxWidth: 780
            runs: [{ text: qsTr("Account"), accent: true }]
        }
    }
}
