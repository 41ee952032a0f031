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
            title: qsTr("Hidden files")
            detail: qsTr("Dotfiles and entries the desktop hides. Ctrl+H shows or hides them in one window.")
            SettingSwitch { objectName: "switch_showHiddenFiles"; setting: "showHiddenFiles"; title: hiddenRow.title; detail: hiddenRow.detail }
        }
    }

    SettingsGroup {
        title: qsTr("List columns")
        footnote: qsTr("Which columns the file list shows. The name and the favourite heart are always there, and narrow windows still drop columns on their own.")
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
        title: qsTr("Folder item counts")
        footnote: qsTr("Counting the contents of a folder is one disk read per folder. In a directory with thousands of subfolders that is slower than showing no count at all, so the app stops after this many.")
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
