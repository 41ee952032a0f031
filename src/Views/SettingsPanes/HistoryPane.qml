import QtQuick
import Quillmoor

// The Activity & History pane of the settings window: what the storage history holds for the volume
// the dashboard shows, how long it keeps its daily readings, and the clearing of the history's own
// files (asked first, through the window's presenter). The store applies the retention itself when
// it next records a day; the pane only writes the setting.
Column {
    id: pane
    objectName: "historyPane"
    spacing: Theme.spaceXXL

    // The settings window's state (its presenter asks the clearing question); set by the window.
    property QtObject windowModel: null

    HistoryPaneModel { id: paneModel }

    SettingsGroup {
        objectName: "historyRecorded"
        title: qsTr("What is recorded")
        footnote: qsTr("Quillmoor writes one row a day with what the disk reported. Nothing is filled in backwards, which is why growth stays empty until there are two days to compare. The day-by-day activity on the dashboard is read from your files' own modification dates and needs no recording at all.")
        SettingFact { objectName: "factDaysRecorded"; label: qsTr("Days recorded"); value: paneModel.daysRecorded }
        SettingFact { objectName: "factSpan"; label: qsTr("Span"); value: paneModel.span }
        SettingFact { objectName: "factEarliest"; label: qsTr("Earliest reading"); value: paneModel.earliestReading }
        SettingFact { objectName: "factHistoryFile"; label: qsTr("History file on disk"); value: paneModel.fileSize }
    }

    SettingsGroup {
        objectName: "historyRetention"
        title: qsTr("Retention")
        SettingRow {
            id: keepRow
            entry: "retention"
            SettingChoice {
                objectName: "picker_historyRetentionDays"
                title: keepRow.title
                options: paneModel.retentions
                chosen: paneModel.retentionIndex
                onPicked: (value) => paneModel.setRetention(value)
            }
        }
        Rectangle {
            width: parent.width
            height: 1
            color: Theme.firm(Theme.edgeSubtle, Theme.increasedContrast)
        }
        SettingsButton {
            objectName: "clearHistory"
            readonly property string entry: "clearhistory"
            text: SettingsEntries.title(entry)
            destructive: true
            onClicked: clearQuestion.ask()
        }
    }

    SettingsQuestion {
        id: clearQuestion
        presenter: pane.windowModel ? pane.windowModel.presenter : null
        requestId: "clearHistory"
        title: qsTr("Clear the recorded history?")
        message: qsTr("Every recorded day is forgotten and growth starts over from today. Only Quillmoor's own history file is removed; no file of yours is involved.")
        destructive: true
        actionLabel: qsTr("Clear History")
        onAccepted: paneModel.clearHistory()
    }
}
