import QtQuick
import Quillmoor

// The day axis under the storage chart: a strip of the months in view (the last one lit) and the
// labels the zoom allows. A zoom (the span changes by more than 30 %) fades the old axis to 15 % and
// brings the new one back; a pan, or any change without motion, replaces it at once. A newer window
// during the fade wins.
Item {
    id: axis
    property GrowthCardModel model
    property var window: undefined
    property var shown: window
    property int generation: 0
    readonly property bool valid: shown !== undefined && shown !== null && shown.length === 2
    implicitHeight: 32
    height: 32

    onWindowChanged: {
        generation += 1
        if (Theme.animate && valid && window && model && model.axisFades(shown[0], shown[1], window[0], window[1])) {
            fade.generationAtStart = generation
            fade.restart()
        } else {
            fade.stop()
            shown = window
            opacity = 1
        }
    }
    SequentialAnimation {
        id: fade
        property int generationAtStart: 0
        NumberAnimation { target: axis; property: "opacity"; to: 0.15; duration: 160; easing.type: Easing.InOutQuad }
        ScriptAction { script: if (fade.generationAtStart === axis.generation) axis.shown = axis.window }
        NumberAnimation { target: axis; property: "opacity"; to: 1; duration: 220; easing.type: Easing.InOutQuad }
    }

    Item {
        id: strip
        width: parent.width
        height: 8
        Rectangle { width: parent.width; height: 4; radius: 2; anchors.verticalCenter: parent.verticalCenter; color: Theme.withAlpha(Theme.wash, 0.08) }
        Repeater {
            model: axis.valid && axis.model ? axis.model.axisStrip(strip.width, axis.shown[0], axis.shown[1]) : []
            delegate: Item {
                required property var modelData
                Rectangle {
                    x: modelData.x + 3; y: 2
                    width: modelData.width; height: 4; radius: 2
                    color: modelData.last ? Theme.dashboardHighlight : Theme.withAlpha(Theme.wash, 0.22)
                }
                Rectangle {
                    x: modelData.x - 3; y: 1
                    width: 6; height: 6; radius: 3
                    color: modelData.last ? Theme.dashboardHighlight : Theme.withAlpha(Theme.wash, 0.45)
                }
            }
        }
    }
    Item {
        objectName: "growthAxisLabels"
        y: 16
        width: parent.width
        height: 16
        Repeater {
            model: axis.valid && axis.model ? axis.model.axisTicks(axis.width, axis.shown[0], axis.shown[1]) : []
            delegate: Text {
                required property var modelData
                x: modelData.x - implicitWidth / 2
                anchors.verticalCenter: parent.verticalCenter
                opacity: modelData.opacity
                text: modelData.text
                textFormat: Text.PlainText
                color: Theme.textTertiary
                font.pixelSize: Theme.fontCaption
            }
        }
    }
}
