import QtQuick
import QtQuick.Controls.Basic
import Quillmoor

// The progress of a running duplicate scan: a ring of the stage's share with a turning comet around
// a document symbol, the stage line, the counter line, the name being read, the groups found so far,
// Stop, and the stage chips below. It shows what `progress` (a DuplicateScanProgressModel) reads of
// the scanner; Stop goes to the model, which cancels the scan.
Column {
    id: view
    required property DuplicateScanProgressModel progress
    readonly property color quiet: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5) : Theme.textTertiary
    objectName: "duplicateScanProgress"
    spacing: 16

    Row {
        id: status
        width: parent.width
        spacing: 16

        Item {
            id: ring
            objectName: "duplicateScanRing"
            width: 54
            height: 54
            anchors.verticalCenter: parent.verticalCenter
            readonly property real fraction: view.progress.fraction
            ProgressArc {
                anchors.fill: parent
                lineWidth: 3.5
                track: Theme.withAlpha(Theme.wash, 0.1)
                fraction: ring.fraction
            }
            RingArc {
                id: comet
                anchors.fill: parent
                lineWidth: 3.5
                start: 0.25   // three o'clock
                span: 0.18
                color: Theme.withAlpha(Theme.accentInk, 0.35)
                RotationAnimator on rotation {
                    from: 0
                    to: 360
                    duration: 1500
                    loops: Animation.Infinite
                    running: Theme.animate && comet.visible
                }
            }
            Symbol {
                anchors.centerIn: parent
                name: "doc.on.doc"
                size: 15
                weight: Font.Medium
                color: Theme.accentInk
            }
        }

        Column {
            width: status.width - ring.width - trailing.width - 2 * status.spacing
            anchors.verticalCenter: parent.verticalCenter
            spacing: 3
            Text {
                objectName: "duplicateScanStageLine"
                width: parent.width
                text: view.progress.stageLine
                textFormat: Text.PlainText
                color: Theme.textPrimary
                font.pixelSize: Theme.fontCallout
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
            }
            Text {
                objectName: "duplicateScanCounters"
                width: parent.width
                text: view.progress.counterLine
                textFormat: Text.PlainText
                color: Theme.textSecond
                font.pixelSize: Theme.fontFootnote
                elide: Text.ElideRight
            }
            Text {
                objectName: "duplicateScanFile"
                width: parent.width
                text: view.progress.fileLine
                textFormat: Text.PlainText
                color: view.quiet
                font.pixelSize: Theme.fontFootnote
                elide: Text.ElideMiddle
                maximumLineCount: 1
            }
        }

        Column {
            id: trailing
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            Rectangle {
                objectName: "duplicateScanGroupsSoFar"
                anchors.right: parent.right
                visible: opacity > 0
                opacity: view.progress.groupsFound > 0 ? 1 : 0
                scale: view.progress.groupsFound > 0 ? 1 : 0.9
                height: 20
                width: soFar.implicitWidth + 16
                radius: 10
                color: Theme.accentSoft
                Behavior on opacity { NumberAnimation { duration: Theme.animate ? 200 : 0; easing.type: Easing.OutCubic } }
                Behavior on scale { NumberAnimation { duration: Theme.animate ? 200 : 0; easing.type: Easing.OutCubic } }
                Text {
                    id: soFar
                    objectName: "duplicateScanGroupsLine"
                    anchors.centerIn: parent
                    text: view.progress.groupsLine
                    textFormat: Text.PlainText
                    color: Theme.accentInk
                    font.pixelSize: Theme.fontFootnote
                    font.weight: Font.Medium
                }
            }
            SecondaryButton {
                id: tipOwner
                objectName: "duplicateScanStop"
                anchors.right: parent.right
                text: qsTr("Stop")
                height: 24
                leftPadding: 11
                rightPadding: 11
                font.pixelSize: Theme.fontFootnote
                font.weight: Font.Medium
                Accessible.description: qsTr("Stop the scan. Nothing has been changed on disk.")
                PlainToolTip {
                    text: qsTr("Stop the scan. Nothing has been changed on disk.")
                    visible: tipOwner.hovered
                    delay: 600
                }
                onClicked: view.progress.stop()
            }
        }
    }

    DuplicateStageChips {
        objectName: "duplicateScanStages"
        stage: view.progress.stage
    }
}
