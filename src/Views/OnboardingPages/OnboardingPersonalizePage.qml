import QtQuick
import Quillmoor

// The first run's third page: "Make it yours." and the accent picker. Choosing a swatch writes the
// accent setting at once, so this page (its heading, pill, glass and the stage's light) and the
// whole program take the colour as it is clicked; there is nothing to confirm. On a wide stage the
// staged dashboard stands beside the picker in the chosen colour: made only while the stage is within
// a page of this one, its timeline paused beyond 0.85 of a page and with motion off.
Item {
    id: page
    objectName: "onboardingPersonalizePage"
    readonly property real stageWidth: width
    readonly property real stageHeight: height
    readonly property real distance: Math.abs(StageContext.pos - StageContext.page)

    Row {
        anchors.centerIn: parent
        width: Math.min(implicitWidth, page.width - 2 * 56)
        spacing: Math.min(0.05 * page.stageWidth, 72)

        Column {
            id: text
            width: Math.min(440, page.width - 2 * 56)
            spacing: 0

            OnboardingPill {
                symbol: "sparkles"
                title: qsTr("Personalize")
                pageY: 0.2
                StageContext.anchor: "pill2"
                StageScrub { kind: StageLook.Up; y: 0.2; delay: 0; x: 0.5 }
            }
            Item { width: 1; height: 20 }
            OnboardingHeading {
                width: Math.min(420, text.width)
                size: Math.min(0.078 * page.stageHeight, 56)
                maxWidth: 420
                leading: true
                runs: [{ text: qsTr("Make it"), accent: false }, { text: qsTr("yours."), accent: true }]
            }
            Item { width: 1; height: 18 }
            Text {
                width: Math.min(400, text.width)
                text: qsTr("Pick an accent. The whole app wears it — the dashboard, the buttons, even this room.")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: Theme.fontHeadline
                color: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textSecond, 0.45) : Theme.textSecond
                StageScrub { kind: StageLook.Up; y: 0.4; delay: 0.1; x: 0.5 }
            }
            Item { width: 1; height: 28 }
            OnboardingAccentGrid {
                StageContext.anchor: "picker"
                StageScrub { kind: StageLook.Rise; y: 0.6; delay: 0.2; x: 0.5 }
            }
        }

        Item {
            id: sceneColumn
            objectName: "onboardingSceneColumn"
            visible: page.stageWidth > 900
            anchors.verticalCenter: parent.verticalCenter
            width: visible ? Math.min(0.44 * page.stageWidth, 560) : 0
            height: Math.min(0.72 * page.stageHeight, 0.95 * width)
            StageScrub { kind: StageLook.Sides; y: 0.5; delay: 0.1; x: 0.8 }
            Loader {
                anchors.fill: parent
                active: sceneColumn.visible && page.distance < 1
                sourceComponent: OnboardingDashboardScene {
                    arrival: StageContext.motion ? Math.min(Math.max(1.15 - 1.4 * page.distance, 0), 1) : 1
                    // With motion off the scene stands still (an accent change still fades in).
                    running: page.distance <= 0.85 && StageContext.motion
                    reduceMotion: !StageContext.motion
                }
            }
        }
    }
}
