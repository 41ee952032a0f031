import QtQuick
import Quillmoor

// The Performance pane of the settings window: tempo analysis, previews (how many at once, whether
// they are kept on disk between launches, and how much the kept artwork takes, with "Clear"), and,
// read-only, how the index's scan is paced and whether one runs. The kept artwork is measured off the
// main thread each time the pane is shown; the answer is dropped when the pane has gone.
Column {
    id: pane
    objectName: "performancePane"
    spacing: Theme.spaceXXL

    PerformancePaneModel { id: paneModel }

    component Divider: Rectangle {
        width: parent ? parent.width : 0
        height: 1
        color: Theme.firm(Theme.edgeSubtle, Theme.increasedContrast)
    }
    component StepButton: SecondaryButton {
        implicitWidth: 26
        implicitHeight: 24
        // The button's own side padding would leave no room for the sign in 26 points.
        horizontalPadding: 0
        radius: 6
        font.pixelSize: Theme.fontBody
        glassSuppressed: true
    }

    SettingsGroup {
        title: qsTr("Music")
        footnote: qsTr("Tempo is worked out from the sound, a little at a time in the background, the first time a track is looked at.")
        SettingRow {
            id: bpmRow
            entry: "tempo"
            SettingSwitch { objectName: "switch_analyzeBPM"; setting: "analyzeBPM"; title: bpmRow.title; detail: bpmRow.detail }
        }
    }

    SettingsGroup {
        title: qsTr("Previews")
        footnote: qsTr("Every file still gets its icon immediately. This only controls the artwork that replaces it a moment later for pictures, films, music and documents.")
        SettingRow {
            id: previewsRow
            entry: "thumbs"
            SettingSwitch { objectName: "switch_generatePreviews"; setting: "generatePreviews"; title: previewsRow.title; detail: previewsRow.detail }
        }
        SettingRow {
            id: onceRow
            objectName: "row_thumbnailConcurrency"
            enabled: AppSettings.generatePreviews
            entry: "concurrency"
            Row {
                objectName: "stepper_thumbnailConcurrency"
                width: 110
                spacing: 6
                layoutDirection: Qt.RightToLeft
                StepButton {
                    objectName: "stepUp"
                    text: "+"
                    Accessible.name: qsTr("More")
                    onClicked: paneModel.stepConcurrency(1)
                }
                StepButton {
                    objectName: "stepDown"
                    text: "\u2212"
                    Accessible.name: qsTr("Less")
                    onClicked: paneModel.stepConcurrency(-1)
                }
                Text {
                    objectName: "stepperValue"
                    anchors.verticalCenter: parent.verticalCenter
                    text: String(AppSettings.thumbnailConcurrency)
                    textFormat: Text.PlainText
                    font.pixelSize: Theme.fontBody
                    color: onceRow.enabled ? Theme.textPrimary : Theme.textDisabled
                }
            }
        }
        SettingRow {
            id: keepRow
            objectName: "row_persistThumbnails"
            enabled: AppSettings.generatePreviews
            entry: "keptpreviews"
            SettingSwitch { objectName: "switch_persistThumbnails"; setting: "persistThumbnails"; title: keepRow.title; detail: keepRow.detail }
        }
        SettingRow {
            objectName: "row_keptArtwork"
            separated: false
            enabled: AppSettings.persistThumbnails
            title: qsTr("Kept artwork")
            detail: paneModel.keptDetail
            PlainTextButton {
                objectName: "clearKept"
                text: qsTr("Clear")
                pointSize: 12
                weight: Theme.weightMedium
                color: enabled ? Theme.accentInk : Theme.textDisabled
                onClicked: paneModel.clearKept()
            }
        }
    }

    SettingsGroup {
        title: qsTr("Indexing")
        footnote: qsTr("The scan duty-cycles itself: it works for a moment, then rests. Intensity is set in the Indexing pane.")
        SettingFact { objectName: "factIntensity"; label: qsTr("Intensity"); value: paneModel.intensity }
        SettingFact { objectName: "factRest"; label: qsTr("Rest between batches"); value: paneModel.rest }
        SettingFact { objectName: "factIndexFile"; label: qsTr("Index file on disk"); value: paneModel.indexFileSize }
        SettingFact { objectName: "factScanning"; label: qsTr("Currently scanning"); value: paneModel.scanning }
    }
}
