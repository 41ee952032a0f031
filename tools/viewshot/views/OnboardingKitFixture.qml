import QtQuick
import Quillmoor

// The stage kit on a stage resting on its first page, its still face (motion off): the lit pill and
// the heading at the top, a revealed glass panel that the thread leaves toward the next page's pill
// (lit down to the reading line at 62 %, its head there), and below the line an unlit pill and three
// glass cards not yet revealed.
Rectangle {
    color: Theme.base
    implicitWidth: 1200
    implicitHeight: 900

    OnboardingStage {
        anchors.fill: parent
        motion: false
        OnboardingPage {
            page: 0
            OnboardingPill {
                anchors.horizontalCenter: parent.horizontalCenter
                y: 70
                title: "Welcome"
                pageY: y / 900
                StageContext.anchor: "pill0"
            }
            OnboardingHeading {
                x: 100
                y: 118
                width: 1000
                size: 56
                maxWidth: 900
                runs: [{ text: "Welcome to", accent: false }, { text: "Quillmoor.", accent: true }]
            }
            OnboardingGlass {
                x: 300
                y: 240
                width: 600
                height: 220
                radius: 16
                pageY: 0.27
                StageContext.anchor: "heroWindowBottom"
                Column {
                    anchors.fill: parent
                    anchors.margins: 24
                    spacing: 8
                    Text {
                        text: "Your storage, at a glance"
                        color: Theme.textPrimary
                        font.pixelSize: Theme.fontTitle2
                        font.weight: Font.DemiBold
                    }
                    Text {
                        text: "Largest folders, growth and duplicates in one place."
                        color: Theme.textSecond
                        font.pixelSize: Theme.fontCallout
                    }
                }
            }
            OnboardingPill {
                x: 200
                y: 610
                symbol: "lock"
                title: "Privacy"
                pageY: y / 900
            }
            Row {
                x: 200
                y: 680
                spacing: 24
                Repeater {
                    model: ["On this computer", "No account needed", "Nothing sent"]
                    OnboardingGlass {
                        id: card
                        required property string modelData
                        width: 250
                        height: 120
                        radius: 20
                        pageY: 0.76
                        Text {
                            anchors.centerIn: parent
                            text: card.modelData
                            color: Theme.textPrimary
                            font.pixelSize: Theme.fontHeadline
                        }
                    }
                }
            }
        }
        OnboardingPage {
            page: 1
            OnboardingPill {
                anchors.horizontalCenter: parent.horizontalCenter
                y: 60
                title: "Next"
                pageY: y / 900
                StageContext.anchor: "pill1"
            }
        }
    }
}
