import QtQuick
import Quillmoor

// A page's heading: runs of words ([{text, accent}]), the accented ones painted with the accent's
// gradient and the others with a silvery one, flowed into rows no wider than `maxWidth`, centred or
// (`leading`) starting at the leading edge. The words rise into view one after another the first
// time the heading's page comes within half a page of the stage's position, and stay shown for as
// long as the heading lives; with motion off they appear at once. Every other measure follows
// `size`. Screen readers read the whole heading as one header.
Item {
    id: heading
    objectName: "onboardingHeading"
    property var runs: []
    property real size: 40
    property real maxWidth: 780
    property bool leading: false
    property int weight: Font.DemiBold
    property bool shown: false
    readonly property real room: Math.min(width, maxWidth)
    readonly property int rowCount: flow.rowCount

    implicitWidth: maxWidth
    implicitHeight: flow.implicitHeight
    Accessible.role: Accessible.Heading
    Accessible.name: look.headingLabel(runs)

    StageLook { id: look }
    readonly property bool active: look.headingActive
    onActiveChanged: if (active) shown = true
    Component.onCompleted: if (active) shown = true

    WordFlowLayout {
        id: flow
        x: heading.leading ? 0 : (heading.width - width) / 2
        width: heading.room
        height: implicitHeight
        maxWidth: heading.room
        spacing: 0.24 * heading.size
        lineSpacing: 0.02 * heading.size
        centered: !heading.leading
        Repeater {
            model: look.words(heading.runs)
            Item {
                id: slot
                required property var modelData
                required property int index
                // 1 while the word waits below its line, 0 once it has risen.
                property real hidden: heading.shown ? 0 : 1
                implicitWidth: word.implicitWidth
                implicitHeight: 1.2 * heading.size
                clip: true
                Behavior on hidden {
                    enabled: look.motion
                    SequentialAnimation {
                        PauseAnimation { duration: slot.index * 62 }
                        NumberAnimation { duration: 1150; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.16, 0.8, 0.16, 1.0, 1, 1] }
                    }
                }
                GradientWord {
                    id: word
                    objectName: "headingWord"
                    text: slot.modelData.text
                    accent: slot.modelData.accent
                    pixelSize: heading.size
                    weight: heading.weight
                    ramp: look.ramp
                    width: implicitWidth
                    height: implicitHeight
                    y: (slot.height - height) / 2 + slot.hidden * 1.25 * heading.size
                    transform: Rotation { origin.x: 0; origin.y: word.height; angle: slot.hidden * 5 }
                }
            }
        }
    }
}
