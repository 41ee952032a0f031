import QtQuick
import Quillmoor

// The Updates group (the General pane's, and the About pane's with a footnote of its own): automatic
// checks and how often they run, the last check with its outcome, and "Check Now". Updates here are
// check only: a newer version is announced and the desktop's package manager installs it, so nothing
// is downloaded. A build with no update feed set up says so and offers no check.
SettingsGroup {
    id: group
    objectName: "updatesGroup"
    title: qsTr("Updates")

    UpdatesGroupModel {
        id: updates
    }

    SettingRow {
        id: automaticRow
        entry: "updates"
        SettingStateSwitch {
            objectName: "updatesAutomatic"
            isOn: updates.automatic
            title: automaticRow.title
            detail: automaticRow.detail
            onFlipped: (wanted) => updates.setAutomatic(wanted)
        }
    }
    SettingRow {
        id: intervalRow
        visible: updates.automatic
        title: qsTr("Check every")
        detail: qsTr("How often the background check runs.")
        SettingChoiceMenu {
            objectName: "updatesInterval"
            width: 120
            title: intervalRow.title
            options: updates.intervals
            current: updates.interval
            onChosen: (value) => updates.chooseInterval(value)
        }
    }
    SettingRow {
        id: lastRow
        title: qsTr("Last checked")
        detail: updates.lastCheckText
        SettingsButton {
            objectName: "updatesCheckNow"
            text: qsTr("Check Now")
            enabled: updates.configured && !updates.checking
            onClicked: updates.checkNow()
        }
    }
}
