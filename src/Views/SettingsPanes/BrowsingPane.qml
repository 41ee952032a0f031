import QtQuick
import Quillmoor

// The Browsing pane: hidden files (for the folders opened from then on), which optional columns the
// file list shows, and up to how many subfolders of a directory get an item count. Every control
// writes the shared settings object; the columns redraw the open list at once.
Column {
    id: pane
    objectName: "browsingPane"
    spacing: Theme.spaceXXL

    readonly property SettingBinding columns: SettingBinding { setting: "hiddenListColumns" }

    SettingsGroup {
        title: qsTr("What the list shows")
        SettingRow {
            id: hiddenRow
            entry: "hidden"
            SettingSwitch { objectName: "switch_showHiddenFiles"; setting: "showHiddenFiles"; title: hiddenRow.title; detail: hiddenRow.detail }
        }
    }

    SettingsGroup {
        entry: "columns"
        Repeater {
            model: [
                { raw: "kind", title: qsTr("Kind") },
                { raw: "size", title: qsTr("Size") },
                { raw: "added", title: qsTr("Date Added") },
                { raw: "modified", title: qsTr("Modified") },
                { raw: "bpm", title: qsTr("BPM") },
                { raw: "duration", title: qsTr("Duration") }
            ]
            delegate: SettingRow {
                id: columnRow
                required property var modelData
                title: modelData.title
                SettingStateSwitch {
                    objectName: "column_" + columnRow.modelData.raw
                    isOn: (pane.columns.value || []).indexOf(columnRow.modelData.raw) < 0
                    title: columnRow.title
                    onFlipped: (shown) => pane.columns.assign(PaneRules.columns(pane.columns.value || [], columnRow.modelData.raw, shown))
                }
            }
        }
    }

    SettingsGroup {
        entry: "foldercounts"
        SettingRow {
            id: countRow
            title: qsTr("Count at most")
            detail: qsTr("%1 folders per directory.").arg(AppSettings.folderCountLimit)
            SettingCountStepper {
                setting: "folderCountLimit"
                from: 0
                to: 5000
                step: 100
                title: countRow.title
            }
        }
    }
}
