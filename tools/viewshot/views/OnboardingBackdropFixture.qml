import QtQuick
import Quillmoor

// A stage with its backdrop behind a first page (motion on: with motion off the backdrop stands
// aside for the still gradient), and the theme swatch's silk in the corner.
Rectangle {
    color: "black"
    implicitWidth: 1200
    implicitHeight: 760

    OnboardingStage {
        anchors.fill: parent
        motion: true
        backdrop: true
        pageCount: 1
        OnboardingPage {
            page: 0
            OnboardingPill {
                anchors.horizontalCenter: parent.horizontalCenter
                y: 120
                title: "Welcome"
                pageY: y / 760
            }
            OnboardingHeading {
                x: 150
                y: 170
                width: 900
                size: 56
                maxWidth: 900
                runs: [{ text: "Welcome to", accent: false }, { text: "Quillmoor.", accent: true }]
            }
        }
    }
    StageLook { id: swatchLook }
    Rectangle {
        x: parent.width - width - 32
        y: parent.height - height - 32
        width: 240
        height: 150
        radius: 12
        color: "black"
        border.color: Theme.edgeDefault
        clip: true
        SilkBackdrop {
            anchors.fill: parent
            anchors.margins: 1
            ramp: swatchLook.ambience
            melt: 0
            veil: false
            videoOpacity: 0.3
            gradeWidth: 480
        }
    }
}
