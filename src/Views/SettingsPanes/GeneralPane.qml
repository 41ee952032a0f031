import QtQuick
import Quillmoor

// The General pane: the interface language (applied at the next start, with a restart offered), where
// the program opens and whether it starts at login, the tray item, updates, how a folder opens, how
// sizes, dates and names read, what a double click does, and music. Each control edits one setting of
// the shared settings object; the language, the start page, the login entry and the tray go through
// the pane's GeneralPaneModel, made afresh each time the pane is shown.
Column {
    id: pane
    objectName: "generalPane"
    spacing: Theme.spaceXXL

    GeneralPaneModel {
        id: general
    }

    // A row's menu bound to one setting through SettingBinding.
    component BoundMenu: SettingChoiceMenu {
        id: boundMenu
        property string key
        readonly property SettingBinding binding: SettingBinding { setting: boundMenu.key }
        objectName: "choice_" + key
        current: binding.value
        onChosen: (value) => binding.assign(value)
    }
    component BoundSwitch: SettingSwitch {
        objectName: "switch_" + setting
    }

    SettingsGroup {
        title: qsTr("Language")
        SettingRow {
            id: languageRow
            entry: "language"
            SettingChoiceMenu {
                objectName: "languageMenu"
                width: 190
                title: languageRow.title
                options: general.languages
                current: general.language
                onChosen: (value) => general.chooseLanguage(value)
            }
        }
        SettingRow {
            objectName: "restartRow"
            visible: general.restartShown
            title: qsTr("Restart Quillmoor to use the new language.")
            SettingsButton {
                objectName: "restartNow"
                text: qsTr("Restart Now")
                onClicked: general.relaunch()
            }
        }
    }

    SettingsGroup {
        title: qsTr("At launch")
        SettingRow {
            id: openToRow
            entry: "startup"
            SettingChoiceMenu {
                objectName: "startPageMenu"
                width: 170
                title: openToRow.title
                options: [
                    { label: qsTr("Dashboard"), value: 0 },
                    { label: qsTr("Last folder"), value: 1 },
                    { label: qsTr("A folder I choose"), value: 2 }
                ]
                current: general.startPage
                onChosen: (value) => general.startPage = value
            }
        }
        SettingRow {
            id: loginRow
            entry: "login"
            SettingStateSwitch {
                objectName: "openAtLogin"
                isOn: general.opensAtLogin
                title: loginRow.title
                detail: loginRow.detail
                onFlipped: (wanted) => general.setOpensAtLogin(wanted)
            }
        }
        SettingRow {
            objectName: "startInRow"
            visible: general.startPage === 2
            title: qsTr("Start in")
            detail: AppSettings.startupFolder
            detailVerbatim: true
            SettingsButton {
                objectName: "chooseStartFolder"
                text: qsTr("Choose…")
                enabled: !general.choosingFolder
                onClicked: general.chooseStartFolder()
            }
        }
    }

    SettingsGroup {
        title: qsTr("Panel")
        SettingRow {
            id: trayRow
            entry: "menubar"
            detail: general.trayAvailable
                    ? SettingsEntries.detail(entry)
                    : qsTr("This desktop shows no tray icons, so there is no icon to show in the panel. The choice is kept for a desktop that does.")
            BoundSwitch { setting: "menuBarEnabled"; title: trayRow.title; detail: trayRow.detail }
        }
    }

    UpdatesGroup { }

    SettingsGroup {
        entry: "defaults"
        SettingRow {
            id: viewRow
            entry: "view"
            BoundMenu {
                key: "defaultViewMode"
                width: 120
                title: viewRow.title
                options: [{ label: qsTr("List"), value: 0 }, { label: qsTr("Grid"), value: 1 }]
            }
        }
        SettingRow {
            id: sortRow
            entry: "sort"
            BoundMenu {
                key: "defaultSort"
                width: 120
                title: sortRow.title
                options: [
                    { label: qsTr("Name"), value: 0 }, { label: qsTr("Kind"), value: 1 },
                    { label: qsTr("Size"), value: 2 }, { label: qsTr("Date Added"), value: 3 },
                    { label: qsTr("Modified"), value: 4 }, { label: qsTr("Duration"), value: 5 },
                    { label: qsTr("BPM"), value: 6 }
                ]
            }
        }
        SettingRow {
            id: directionRow
            entry: "direction"
            BoundMenu {
                key: "defaultAscending"
                width: 120
                title: directionRow.title
                options: [{ label: qsTr("Ascending"), value: true }, { label: qsTr("Descending"), value: false }]
            }
        }
        SettingRow {
            id: panelRow
            entry: "inspector"
            BoundSwitch { setting: "showInspectorByDefault"; title: panelRow.title; detail: panelRow.detail }
        }
    }

    SettingsGroup {
        title: qsTr("How things read")
        footnote: qsTr("These change how files and sizes are written. Nothing on disk changes.")
        SettingRow {
            id: sizesRow
            entry: "sizes"
            BoundMenu {
                key: "sizeUnits"
                width: 210
                title: sizesRow.title
                options: [{ label: qsTr("Decimal (1 GB = 1,000 MB)"), value: 0 }, { label: qsTr("Binary (1 GB = 1,024 MB)"), value: 1 }]
            }
        }
        SettingRow {
            id: datesRow
            entry: "dates"
            BoundMenu {
                key: "dateStyle"
                width: 150
                title: datesRow.title
                options: [{ label: qsTr("Relative"), value: 0 }, { label: qsTr("Date and time"), value: 1 }]
            }
        }
        SettingRow {
            id: extensionsRow
            entry: "extensions"
            BoundSwitch { setting: "showExtensions"; title: extensionsRow.title; detail: extensionsRow.detail }
        }
        SettingRow {
            id: doubleClickRow
            entry: "doubleclick"
            BoundMenu {
                key: "doubleClickAction"
                width: 170
                title: doubleClickRow.title
                options: [
                    { label: qsTr("Open or play"), value: 0 },
                    { label: qsTr("Show the preview"), value: 1 },
                    { label: qsTr("Show details"), value: 2 }
                ]
            }
        }
    }

    SettingsGroup {
        title: qsTr("Music")
        SettingRow {
            id: musicRow
            entry: "autoplay"
            BoundSwitch { setting: "autoPlayNext"; title: musicRow.title; detail: musicRow.detail }
        }
    }
}
