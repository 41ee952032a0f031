import QtQuick
import Quillmoor

// The first run's accent page or account page alone on a stage resting on it, motion off, at the
// program's default window size; `account` is the account the account page shows.
Rectangle {
    id: fixture
    property string which: "personalize"
    property QtObject account: null
    color: Theme.base
    implicitWidth: 1440
    implicitHeight: 900

    OnboardingStage {
        anchors.fill: parent
        motion: false
        step: fixture.which === "personalize" ? 2 : 3
        OnboardingPage {
            page: 2
            OnboardingPersonalizePage {
                anchors.fill: parent
                visible: fixture.which === "personalize"
            }
        }
        OnboardingPage {
            page: 3
            OnboardingAccountPage {
                anchors.fill: parent
                visible: fixture.which === "account"
                account: fixture.account
            }
        }
    }
}
