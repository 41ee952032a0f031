import QtQuick
import QtQuick.Controls.Basic
import Quillmoor

// The Indexing pane of the settings window: what the index holds (read from its published snapshot),
// a rescan and the clearing of the index's own file (asked first, through the window's presenter),
// how the index keeps itself current, the folders it leaves out, and what does not count as the
// user's activity. Every control writes one setting; the settings object and the index do the rest
// (a changed rule marks the index for a full scan, an excluded folder applies from the next one).
Column {
    id: pane
    objectName: "indexingPane"
    spacing: Theme.spaceXXL

    // The settings window's state (its presenter asks the clearing question); set by the window.
    property QtObject windowModel: null
    property int excludedTicket: -1
    property int activityTicket: -1

    IndexingPaneModel { id: paneModel }
    SettingBinding { id: intensity; setting: "indexIntensity" }

    component Divider: Rectangle {
        width: parent ? parent.width : 0
        height: 1
        color: Theme.firm(Theme.edgeSubtle, Theme.increasedContrast)
    }
    component Quiet: Text {
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: Theme.fontBody
        color: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textSecond, 0.45) : Theme.textSecond
    }

    SettingsGroup {
        objectName: "indexStatus"
        title: qsTr("Status")
        SettingFact { objectName: "factFilesIndexed"; label: qsTr("Files indexed"); value: paneModel.filesIndexed }
        SettingFact { objectName: "factFoldersIndexed"; label: qsTr("Folders indexed"); value: paneModel.foldersIndexed }
        SettingFact { objectName: "factIndexedStorage"; label: qsTr("Indexed storage"); value: paneModel.indexedStorage }
        SettingFact { objectName: "factLastFullScan"; label: qsTr("Last full scan"); value: paneModel.lastFullScan }
        SettingFact { objectName: "factIndexFile"; label: qsTr("Index file on disk"); value: paneModel.indexFileSize }
        Divider { visible: paneModel.scanning }
        Row {
            objectName: "scanningLine"
            visible: paneModel.scanning
            spacing: Theme.spaceM
            // Eight dots turning, in the secondary text colour (the stock indicator draws in the
            // palette's dark shade, which does not show on the pane).
            BusyIndicator {
                id: spinner
                objectName: "scanningSpinner"
                width: 14
                height: 14
                running: paneModel.scanning
                anchors.verticalCenter: parent.verticalCenter
                contentItem: Item {
                    RotationAnimator on rotation {
                        from: 0; to: 360; duration: 900; loops: Animation.Infinite
                        running: Theme.animate && spinner.running && pane.Window.active
                    }
                    Repeater {
                        model: 8
                        Rectangle {
                            required property int index
                            x: parent.width / 2 - 0.9 + Math.sin(index / 8 * 2 * Math.PI) * 5
                            y: parent.height / 2 - 0.9 - Math.cos(index / 8 * 2 * Math.PI) * 5
                            width: 1.8; height: 1.8; radius: 0.9
                            color: Theme.textSecond
                            opacity: 0.3 + index / 8 * 0.7
                        }
                    }
                }
            }
            Quiet {
                objectName: "scanningText"
                text: paneModel.progressText
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        Divider { }
        Row {
            spacing: Theme.spaceM
            SettingsButton {
                objectName: "rescanNow"
                text: paneModel.scanning ? qsTr("Scanning…") : qsTr("Rescan now")
                onClicked: paneModel.rescan()
            }
            SettingsButton {
                objectName: "clearIndex"
                text: qsTr("Clear index")
                destructive: true
                onClicked: clearQuestion.ask()
            }
        }
    }

    SettingsGroup {
        objectName: "indexBehaviour"
        title: qsTr("Behaviour")
        footnote: qsTr("The index is what the dashboard, the statistics and Ctrl+K read. With it switched off those stop being updated; nothing already recorded is thrown away.")
        SettingRow {
            id: keepRow
            entry: "indexon"
            SettingSwitch { objectName: "switch_indexingEnabled"; setting: "indexingEnabled"; title: keepRow.title; detail: keepRow.detail }
        }
        SettingRow {
            id: intensityRow
            objectName: "row_indexIntensity"
            enabled: AppSettings.indexingEnabled
            entry: "intensity"
            detail: {
                const list = paneModel.intensities
                for (let i = 0; i < list.length; ++i)
                    if (list[i].value === intensity.value)
                        return list[i].detail
                return ""
            }
            SettingChoice {
                objectName: "picker_indexIntensity"
                title: intensityRow.title
                options: paneModel.intensities
                chosen: {
                    for (let i = 0; i < options.length; ++i)
                        if (options[i].value === intensity.value)
                            return i
                    return -1
                }
                onPicked: (value) => intensity.assign(value)
            }
        }
        SettingRow {
            id: intervalRow
            objectName: "row_rescanIntervalHours"
            enabled: AppSettings.indexingEnabled
            entry: "rescan"
            SettingChoice {
                objectName: "picker_rescanIntervalHours"
                title: intervalRow.title
                options: paneModel.intervals
                chosen: paneModel.intervalIndex
                onPicked: (value) => paneModel.setInterval(value)
            }
        }
        SettingRow {
            id: hiddenRow
            objectName: "row_indexHiddenFiles"
            enabled: AppSettings.indexingEnabled
            entry: "indexhidden"
            SettingSwitch { objectName: "switch_indexHiddenFiles"; setting: "indexHiddenFiles"; title: hiddenRow.title; detail: hiddenRow.detail }
        }
        SettingRow {
            id: externalRow
            objectName: "row_indexExternalVolumes"
            enabled: AppSettings.indexingEnabled
            entry: "external"
            SettingSwitch { objectName: "switch_indexExternalVolumes"; setting: "indexExternalVolumes"; title: externalRow.title; detail: externalRow.detail }
        }
    }

    SettingsGroup {
        objectName: "excludedFolders"
        entry: "excluded"
        Column {
            width: parent.width
            spacing: Theme.spaceS
            Quiet {
                objectName: "nothingExcluded"
                visible: AppSettings.excludedFolders.length === 0
                width: parent.width
                text: qsTr("Nothing excluded beyond the built-in list.")
            }
            Repeater {
                model: AppSettings.excludedFolders
                delegate: FolderListRow {
                    required property string modelData
                    objectName: "excludedFolder"
                    path: modelData
                    onRemoved: paneModel.removeExcluded(modelData)
                }
            }
            SettingsButton {
                objectName: "addExcludedFolder"
                text: qsTr("Add folder…")
                enabled: !FolderChooser.asking
                onClicked: pane.excludedTicket = FolderChooser.choose(qsTr("Choose folders Quillmoor should leave out of the index."))
            }
        }
    }

    SettingsGroup {
        objectName: "excludedFromActivity"
        title: qsTr("Excluded from activity")
        footnote: qsTr("Still counted in the storage total, but left out of activity, recently modified, time of day and file age. Built-in rules can be switched off; your own folders can be removed.")
        Repeater {
            model: paneModel.rules
            delegate: SettingRow {
                id: ruleRow
                required property var modelData
                objectName: "rule_" + modelData.raw
                title: modelData.label
                detail: modelData.detail
                FlagSwitch {
                    objectName: "ruleSwitch_" + ruleRow.modelData.raw
                    title: ruleRow.title
                    detail: ruleRow.detail
                    isOn: ruleRow.modelData.on
                    onFlipped: (value) => paneModel.setRule(ruleRow.modelData.raw, value)
                }
            }
        }
        Column {
            width: parent.width
            spacing: Theme.spaceS
            Repeater {
                model: paneModel.activityFolders
                delegate: FolderListRow {
                    required property var modelData
                    objectName: "activityFolder"
                    path: modelData.path
                    note: modelData.note
                    onRemoved: paneModel.removeActivityFolder(modelData.path)
                }
            }
            SettingsButton {
                objectName: "addActivityFolder"
                text: qsTr("Add folder…")
                enabled: !FolderChooser.asking
                onClicked: pane.activityTicket = FolderChooser.choose(qsTr("Choose folders whose changes should not count as your activity."))
            }
        }
    }

    Connections {
        target: FolderChooser
        function onAnswered(ticket, folders) {
            if (ticket === pane.excludedTicket)
                paneModel.addExcluded(folders)
            else if (ticket === pane.activityTicket)
                paneModel.addActivityFolders(folders)
        }
    }

    SettingsQuestion {
        id: clearQuestion
        presenter: pane.windowModel ? pane.windowModel.presenter : null
        requestId: "clearIndex"
        title: qsTr("Clear the index?")
        message: qsTr("This deletes Quillmoor's own index file and nothing else. No file of yours is touched. Statistics stay empty until the next scan.")
        destructive: true
        actionLabel: qsTr("Clear Index")
        onAccepted: paneModel.clearIndex()
    }
}
