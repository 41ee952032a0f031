import QtQuick
import Quillmoor

// The Search pane: whether the current folder is filtered while typing, after how many results a
// search of every folder beneath stops, and whether that search looks at hidden files. Every control
// writes the shared settings object; the next search reads it.
Column {
    id: pane
    objectName: "searchPane"
    spacing: Theme.spaceXXL

    SettingsGroup {
        title: qsTr("In the current folder")
        SettingRow {
            id: typingRow
            entry: "livesearch"
            SettingSwitch { objectName: "switch_searchWhileTyping"; setting: "searchWhileTyping"; title: typingRow.title; detail: typingRow.detail }
        }
    }

    SettingsGroup {
        entry: "searchlimit"
        SettingRow {
            id: limitRow
            title: qsTr("Stop after")
            detail: qsTr("%1 results.").arg(Number(AppSettings.deepSearchLimit).toLocaleString(Qt.locale(), "f", 0))
            SettingCountStepper {
                setting: "deepSearchLimit"
                from: 100
                to: 50000
                step: 500
                grouped: true
                title: limitRow.title
            }
        }
        SettingRow {
            id: hiddenRow
            entry: "searchhidden"
            SettingSwitch { objectName: "switch_searchHiddenFiles"; setting: "searchHiddenFiles"; title: hiddenRow.title; detail: hiddenRow.detail }
        }
    }
}
