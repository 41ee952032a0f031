import QtQuick
import QtQuick.Templates as T
import Quillmoor

// The first run's introduction over the whole main window: the dark base, the backdrop's light (or,
// with motion off, its still gradient), the stage with the thread and the five pages slid by the
// eased position, the controls (back, next, the scroll cue, the step dots) and the ripple that
// spreads from the next button after every forward press. The wheel and the keys page through
// `Onboarding` (the flow) one page at a time, at most one per 0.35 s; "Start using Quillmoor" on the
// last page ends it. Only the page in view takes clicks, focus and Tab; the others are disabled and
// hidden from screen readers, and so is the whole layer while it moves.
//
// Motion is on while the animations setting is on and the desktop's reduce-motion is off; off, the
// pages change at once and the still gradient stands in for the moving light. The stage takes frames
// only while it moves, and none while the window is hidden.
Item {
    id: view
    objectName: "onboardingView"
    readonly property bool keyboardLayer: true   // the folder's rows never take the keys from it
    readonly property int step: Onboarding.step
    readonly property int stepCount: Onboarding.stepCount
    readonly property bool motion: Theme.animate
    readonly property alias engine: stage.engine
    readonly property real pos: stage.engine.pos
    readonly property bool moving: stage.engine.awake
    // The stage behind the pages: the backdrop's place, for the moving light when it is built.
    readonly property alias backdrop: backdropSlot
    readonly property var stepLabels: [qsTr("Welcome"), qsTr("Privacy"), qsTr("Personalize"), qsTr("Account"), qsTr("Ready")]
    focus: true
    Accessible.role: Accessible.Pane
    Accessible.name: qsTr("Onboarding")

    // Every forward press (the next button, the last page's button, the forward keys, the wheel).
    function forwardPress() {
        ripple.play()
        Onboarding.advance()
    }

    Component.onCompleted: {
        stage.engine.jump()   // opens at rest on the flow's page
        forceActiveFocus()
    }

    StageLook { id: look }
    // The account page's forms, for the next button's title there.
    AccountPageModel { id: accountPage }
    OnboardingInput {
        view: view
        engine: stage.engine
        active: view.visible
        onForward: view.forwardPress()
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.base
    }
    Item {
        id: backdropSlot
        objectName: "onboardingBackdrop"
        anchors.fill: parent
        OnboardingStillField {
            anchors.fill: parent
            ramp: look.ramp
        }
    }

    OnboardingStage {
        id: stage
        anchors.fill: parent
        step: view.step
        motion: view.motion
        // The silk and (through a graphics API) the light behind the pages, over the still gradient.
        backdrop: true
        visible: view.visible && view.Window.visibility !== Window.Minimized && view.Window.visibility !== Window.Hidden

        OnboardingPage {
            page: 0
            enabled: view.step === page
            Accessible.ignored: view.moving || view.step !== page
            OnboardingWelcomePage { anchors.fill: parent }
        }
        OnboardingPage {
            page: 1
            enabled: view.step === page
            Accessible.ignored: view.moving || view.step !== page
            OnboardingPrivacyPage { anchors.fill: parent }
        }
        OnboardingPage {
            page: 2
            enabled: view.step === page
            Accessible.ignored: view.moving || view.step !== page
            OnboardingPersonalizePage { anchors.fill: parent }
        }
        OnboardingPage {
            page: 3
            enabled: view.step === page
            Accessible.ignored: view.moving || view.step !== page
            OnboardingAccountPage { anchors.fill: parent }
        }
        OnboardingPage {
            page: 4
            enabled: view.step === page
            Accessible.ignored: view.moving || view.step !== page
            OnboardingReadyPage {
                anchors.fill: parent
                onFinish: view.forwardPress()
            }
        }
    }

    // The controls.
    T.AbstractButton {
        id: back
        objectName: "onboardingBack"
        readonly property bool shown: view.pos > 0.3
        x: 34
        y: view.height - 30 - height - (46 - height) / 2
        width: 46
        height: 46
        opacity: shown ? 1 : 0
        enabled: shown
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.Button
        Accessible.name: qsTr("Back")
        onClicked: Onboarding.back()
        contentItem: Symbol {
            name: "chevron.left"
            size: 14
            weight: Font.DemiBold
            color: Theme.textSecond
        }
        background: Rectangle {
            radius: width / 2
            color: Qt.rgba(1, 1, 1, back.down ? 0.12 : back.hovered ? 0.1 : 0.06)
            border.width: back.activeFocus ? 2 : 1
            border.color: back.activeFocus ? Theme.withAlpha(look.ramp[4], 0.9) : Qt.rgba(1, 1, 1, 0.1)
            Behavior on color { ColorAnimation { duration: Theme.motionHover } }
        }
        PlainToolTip {
            visible: back.hovered
            text: qsTr("Back")
        }
    }
    PrimaryButton {
        id: next
        objectName: "onboardingNext"
        readonly property string title: view.step === 0 ? qsTr("Get started")
                                      : view.step === 3 ? accountPage.forwardTitle
                                      : qsTr("Next")
        visible: view.step !== 4
        radius: 23
        implicitHeight: 46
        leftPadding: 26
        rightPadding: 26
        x: view.width - 34 - width
        y: view.height - 30 - height
        text: title
        Accessible.name: title
        onClicked: view.forwardPress()
        contentItem: Row {
            spacing: 9
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: next.title
                textFormat: Text.PlainText
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: Theme.accentContrast
            }
            Symbol {
                anchors.verticalCenter: parent.verticalCenter
                name: "arrow.right"
                size: 13
                weight: Font.DemiBold
                color: Theme.accentContrast
            }
        }
    }
    OnboardingScrollCue {
        objectName: "onboardingScrollCue"
        visible: view.step <= 2
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 34
        engine: stage.engine
        ramp: look.ramp
    }
    OnboardingStepDots {
        objectName: "onboardingStepDots"
        anchors.right: parent.right
        anchors.rightMargin: 30
        anchors.verticalCenter: parent.verticalCenter
        step: view.step
        labels: view.stepLabels
        ramp: look.ramp
    }
    OnboardingRipple {
        id: ripple
        anchors.fill: parent
        centre: Qt.point(next.x + next.width / 2, next.y + next.height / 2)
        ramp: look.ramp
        motion: view.motion
    }
}
