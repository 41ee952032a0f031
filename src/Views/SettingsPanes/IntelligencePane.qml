import QtQuick
import QtQuick.Controls.Basic
import Quillmoor

// The Storage Intelligence pane of the settings window: the duplicate finder's floor and what its
// scans leave out, the four thresholds behind the dashboard's judgements, and where the figures that
// do not come from the index come from (rebuildable build output, each mounted disk's Trash, the
// last-opened dates), with the one action that forgets the last-opened dates. Every control writes
// one setting; a threshold asks the index for a new dashboard, the floor reaches the next full scan.
Column {
    id: pane
    objectName: "intelligencePane"
    spacing: Theme.spaceXXL

    property int chooserTicket: -1

    IntelligencePaneModel { id: paneModel }

    readonly property color secondInk: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textSecond, 0.45) : Theme.textSecond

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
        entry: "duplicates"
        SettingRow {
            id: floorRow
            title: qsTr("Smallest file considered")
            detail: paneModel.minimumDetail
            Row {
                objectName: "stepper_duplicateMinimumMB"
                width: 130
                spacing: 6
                layoutDirection: Qt.RightToLeft
                StepButton {
                    objectName: "stepUp"
                    text: "+"
                    Accessible.name: qsTr("More")
                    onClicked: paneModel.stepMinimum(1)
                }
                StepButton {
                    objectName: "stepDown"
                    text: "\u2212"
                    Accessible.name: qsTr("Less")
                    onClicked: paneModel.stepMinimum(-1)
                }
                Text {
                    objectName: "stepperValue"
                    anchors.verticalCenter: parent.verticalCenter
                    text: paneModel.minimumLabel
                    textFormat: Text.PlainText
                    font.pixelSize: Theme.fontBody
                    color: Theme.textPrimary
                }
            }
        }
        SettingFact { objectName: "factCandidates"; label: qsTr("Candidates in the current index"); value: paneModel.candidates }
    }

    SettingsGroup {
        objectName: "duplicateExclusions"
        title: qsTr("Left out of duplicate scans")
        footnote: qsTr("Folders and file types that a scan skips, such as photo libraries and backups, where copies are meant. Takes effect on the next scan.")
        SettingRow {
            id: typesRow
            title: qsTr("File types")
            detail: qsTr("Extensions separated by commas, for example iso, dmg.")
            TextField {
                id: extensionField
                objectName: "extensionField"
                width: 180
                implicitHeight: 28
                placeholderText: qsTr("iso, dmg")
                font.pixelSize: Theme.fontBody
                color: Theme.textPrimary
                placeholderTextColor: Theme.textTertiary
                selectByMouse: true
                Accessible.name: typesRow.title
                background: Rectangle {
                    radius: 6
                    color: Theme.control
                    border.width: extensionField.activeFocus ? 2 : 1
                    border.color: extensionField.activeFocus ? Theme.focusHalo : Theme.firmEdgeDefault
                }
                // Filled once with the stored list: a list not in normal form is written normalised.
                Component.onCompleted: {
                    text = paneModel.extensionsText
                    paneModel.commitExtensions(text)
                }
                onTextEdited: paneModel.commitExtensions(text)
                onAccepted: paneModel.commitExtensions(text)
            }
        }
        Divider { }
        Column {
            width: parent.width
            spacing: Theme.spaceS
            Text {
                objectName: "noFoldersLeftOut"
                visible: AppSettings.duplicateExcludedFolders.length === 0
                text: qsTr("No folders left out.")
                textFormat: Text.PlainText
                font.pixelSize: Theme.fontBody
                color: pane.secondInk
            }
            Repeater {
                model: AppSettings.duplicateExcludedFolders
                delegate: FolderListRow {
                    required property string modelData
                    objectName: "duplicateExcludedFolder"
                    path: modelData
                    onRemoved: paneModel.removeFolder(modelData)
                }
            }
            SettingsButton {
                objectName: "addDuplicateFolder"
                text: qsTr("Add folder…")
                enabled: !FolderChooser.asking
                onClicked: pane.chooserTicket = FolderChooser.choose(qsTr("Choose folders a duplicate scan should skip."))
            }
        }
    }

    SettingsGroup {
        title: qsTr("Thresholds")
        footnote: qsTr("These decide what the dashboard calls stale and large. They are descriptions, not judgements — nothing is ever removed on their account.")
        Repeater {
            model: [
                { key: "staleAfterYears", entry: "stale", detail: "", options: paneModel.staleOptions },
                { key: "largeFileGB", entry: "large", options: paneModel.largeOptions },
                { key: "oldDownloadDays", title: qsTr("Old downloads after"), detail: qsTr("A file in Downloads untouched this long counts as an old download."), options: paneModel.downloadOptions },
                { key: "screenRecordingDays", title: qsTr("Screen recordings after"), detail: qsTr("A screen recording older than this counts as one you could free up."), options: paneModel.recordingOptions }
            ]
            delegate: SettingRow {
                id: thresholdRow
                required property var modelData
                objectName: "row_" + modelData.key
                entry: modelData.entry || ""
                title: modelData.entry ? SettingsEntries.title(modelData.entry) : modelData.title
                detail: modelData.key === "staleAfterYears" ? paneModel.staleDetail
                      : modelData.entry ? SettingsEntries.detail(modelData.entry) : modelData.detail
                SettingChoice {
                    objectName: "picker_" + thresholdRow.modelData.key
                    width: 120
                    title: thresholdRow.title
                    options: thresholdRow.modelData.options
                    chosen: paneModel.chosen[thresholdRow.modelData.key]
                    onPicked: (value) => paneModel.choose(thresholdRow.modelData.key, value)
                }
            }
        }
    }

    SettingsGroup {
        objectName: "dataSources"
        title: qsTr("Data sources")
        footnote: paneModel.sourcesFootnote
        Repeater {
            model: paneModel.sources
            delegate: Item {
                id: sourceLine
                required property var modelData
                objectName: "source"
                width: parent ? parent.width : 0
                implicitHeight: Math.max(sourceLabel.implicitHeight, tag.implicitHeight)
                Text {
                    id: sourceLabel
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - valueRow.width - 12
                    text: sourceLine.modelData.label
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: Theme.fontBody
                    color: pane.secondInk
                }
                Row {
                    id: valueRow
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    Text {
                        objectName: "sourceValue"
                        anchors.verticalCenter: parent.verticalCenter
                        text: sourceLine.modelData.value
                        textFormat: Text.PlainText
                        font.pixelSize: Theme.fontBody
                        font.weight: Theme.weightMedium
                        color: Theme.textPrimary
                    }
                    ProvenanceTag {
                        id: tag
                        anchors.verticalCenter: parent.verticalCenter
                        visible: sourceLine.modelData.confidence.length > 0
                        confidence: sourceLine.modelData.confidence || "exact"
                        note: sourceLine.modelData.note
                    }
                }
                HoverHandler { id: sourceHover; enabled: sourceLine.modelData.help.length > 0 }
                PlainToolTip { visible: sourceHover.hovered; text: sourceLine.modelData.help }
            }
        }
        SettingRow {
            title: qsTr("Last-opened cache")
            detail: qsTr("Quillmoor learns when large files were last opened from their access times (where the disk records them) and the desktop's recent files, in the background, and keeps the answers here; clearing them only means asking again.")
            SettingsButton {
                objectName: "clearLastOpened"
                text: qsTr("Clear last-opened cache")
                onClicked: paneModel.clearLastOpened()
            }
        }
    }

    Connections {
        target: FolderChooser
        function onAnswered(ticket, folders) {
            if (ticket === pane.chooserTicket)
                paneModel.addFolders(folders)
        }
    }
}
