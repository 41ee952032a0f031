import QtQuick
import Quillmoor

// The Files & Operations pane: the confirmations before moving to the Trash and clearing the shelf,
// the warning before large moves to the Trash, automatic emptying of the Trash, where and how a Zip
// is extracted, a note on name collisions, and how many finished operations are remembered, with the
// number recorded now and the clearing of finished jobs from the operations list. Every control
// writes the shared settings object; the figures follow the file-operation queue.
Column {
    id: pane
    objectName: "operationsPane"
    spacing: Theme.spaceXXL

    OperationsPaneModel {
        id: operations
    }

    component BoundMenu: SettingChoiceMenu {
        id: boundMenu
        property string key
        readonly property SettingBinding binding: SettingBinding { setting: boundMenu.key }
        objectName: "choice_" + key
        current: binding.value
        onChosen: (value) => binding.assign(value)
    }

    readonly property color secondInk: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textSecond, 0.45) : Theme.textSecond
    readonly property bool extractToFolder: AppSettings.extractLocation === 1

    SettingsGroup {
        title: qsTr("Safety")
        footnote: qsTr("Files you move go to the Trash, never straight to deletion — the desktop's Trash keeps them where you can restore them.")
        SettingRow {
            id: trashRow
            separated: false
            entry: "trash"
            SettingSwitch { objectName: "switch_confirmTrash"; setting: "confirmTrash"; title: trashRow.title; detail: trashRow.detail }
        }
        SettingRow {
            id: shelfRow
            separated: false
            entry: "shelfclear"
            SettingSwitch { objectName: "switch_confirmShelfClear"; setting: "confirmShelfClear"; title: shelfRow.title; detail: shelfRow.detail }
        }
    }

    SettingsGroup {
        title: qsTr("The Trash")
        footnote: qsTr("Automatic emptying removes items for good, and it cannot be undone. It only touches your own Trash, and only items that have been in it longer than you say.")
        SettingRow {
            id: warnRow
            title: qsTr("Warn before moving large items")
            detail: qsTr("Asks first when what you move to the Trash adds up to this much or more, even if the question above is off.")
            BoundMenu {
                key: "trashWarnMB"
                width: 120
                title: warnRow.title
                options: [
                    { label: qsTr("Never"), value: 0 }, { label: qsTr("100 MB"), value: 100 },
                    { label: qsTr("500 MB"), value: 500 }, { label: qsTr("1 GB"), value: 1024 },
                    { label: qsTr("5 GB"), value: 5120 }, { label: qsTr("10 GB"), value: 10240 }
                ]
            }
        }
        SettingRow {
            id: emptyRow
            entry: "trashauto"
            BoundMenu {
                key: "trashAutoEmptyDays"
                width: 140
                title: emptyRow.title
                options: [
                    { label: qsTr("Never"), value: 0 }, { label: qsTr("After 7 days"), value: 7 },
                    { label: qsTr("After 30 days"), value: 30 }, { label: qsTr("After 90 days"), value: 90 }
                ]
            }
        }
    }

    SettingsGroup {
        title: qsTr("Archives")
        footnote: qsTr("When a Zip is extracted. The archive goes to the Trash, never straight to deletion, and the move can be undone.")
        SettingRow {
            id: extractRow
            objectName: "extractIntoRow"
            readonly property bool showsPath: pane.extractToFolder && AppSettings.extractFolder.length > 0
            entry: "archives"
            detail: showsPath ? AppSettings.extractFolder : SettingsEntries.detail(entry)
            detailVerbatim: showsPath
            BoundMenu {
                key: "extractLocation"
                width: 170
                title: extractRow.title
                options: [{ label: qsTr("Next to the archive"), value: 0 }, { label: qsTr("A folder I choose"), value: 1 }]
            }
            SettingsButton {
                objectName: "chooseExtractFolder"
                visible: pane.extractToFolder
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Choose…")
                enabled: !operations.choosingFolder
                onClicked: operations.chooseExtractFolder()
            }
        }
        SettingRow {
            id: wrapRow
            title: qsTr("Put the contents in a new folder")
            detail: qsTr("Named after the archive. Left out when the archive already has one folder inside.")
            SettingSwitch { objectName: "switch_extractWrap"; setting: "extractWrap"; title: wrapRow.title; detail: wrapRow.detail }
        }
        SettingRow {
            id: trashArchiveRow
            title: qsTr("Move the archive to the Trash afterwards")
            detail: qsTr("Only after everything has been extracted.")
            SettingSwitch { objectName: "switch_extractTrashArchive"; setting: "extractTrashArchive"; title: trashArchiveRow.title; detail: trashArchiveRow.detail }
        }
        SettingRow {
            id: openRow
            title: qsTr("Open the folder afterwards")
            detail: qsTr("Shows what came out in the file list.")
            SettingSwitch { objectName: "switch_extractOpenFolder"; setting: "extractOpenFolder"; title: openRow.title; detail: openRow.detail }
        }
    }

    SettingsGroup {
        entry: "collisions"
        footnote: ""
        Row {
            width: parent.width
            spacing: 10
            Symbol {
                id: infoSymbol
                name: "info.circle"
                size: 12
                color: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5) : Theme.textTertiary
            }
            Text {
                width: parent.width - infoSymbol.width - 10
                text: SettingsEntries.detail("collisions")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: Theme.fontBody
                color: pane.secondInk
            }
        }
    }

    SettingsGroup {
        title: qsTr("History")
        SettingRow {
            id: rememberRow
            entry: "ophistory"
            SettingCountStepper {
                setting: "operationHistoryLimit"
                from: 10
                to: 1000
                step: 10
                title: rememberRow.title
            }
        }
        SettingFact {
            objectName: "recordedNow"
            label: qsTr("Recorded right now")
            value: String(operations.recorded)
        }
        SettingRow {
            objectName: "clearFinishedRow"
            visible: operations.finishedJobs > 0
            separated: false
            title: qsTr("Finished operations in the list")
            detail: operations.finishedJobs === 1
                    ? qsTr("One finished operation is still shown among the operations. Clearing it keeps the history above.")
                    : qsTr("%1 finished operations are still shown among the operations. Clearing them keeps the history above.").arg(operations.finishedJobs)
            SettingsButton {
                objectName: "clearFinished"
                text: qsTr("Clear finished operations")
                onClicked: operations.clearFinished()
            }
        }
    }
}
