import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Window
import Quillmoor

// The Notifications pane of the settings window: eight groups of rows, each control editing one
// setting of the shared settings object, so a change made elsewhere shows at once. Turning a storage
// alert on arms it (the application follows the setting); writing the watched folders makes the
// folder watch follow, and writing the low-space settings runs the low-space check. The pane keeps no
// state of its own beyond the ticket of its open folder question.
Column {
    id: pane
    objectName: "notificationsPane"
    spacing: Theme.spaceXXL

    property int chooserTicket: -1

    // The pane's switches: the settings switch under the name the window tests know it by.
    component NoticeSwitch: SettingSwitch {
        property string key
        objectName: "notice_" + key
        setting: key
    }

    // A threshold picker bound to one whole-number setting; a stored value outside the offered ones
    // is offered too, unless `keepCurrent` is false.
    component ThresholdPicker: ChoiceBox {
        id: picker
        property string key
        property string title
        property var values: []
        property string unit
        property bool keepCurrent: true
        readonly property SettingBinding binding: SettingBinding { setting: picker.key }
        objectName: "threshold_" + key
        width: 100
        implicitHeight: 28
        model: NotificationPane.options(values, binding.value, unit, keepCurrent)
        // Found in the offered list itself, so the choice follows both the list and the setting.
        currentIndex: {
            const offered = model
            const stored = binding.value
            for (let i = 0; i < offered.length; ++i) {
                if (offered[i].value === stored)
                    return i
            }
            return -1
        }
        onActivated: binding.assign(currentValue)
        displayText: currentIndex < 0 ? "" : currentText
        Accessible.name: title
    }

    // Asked again whenever the settings window comes to the front: a server may have started since.
    Connections {
        target: pane.Window.window
        function onActiveChanged() {
            if (pane.Window.window.active)
                NotificationPane.recheck()
        }
    }
    Component.onCompleted: NotificationPane.recheck()

    Rectangle {
        objectName: "noNotificationServer"
        visible: !NotificationPane.serverAnswers
        width: pane.width
        height: visible ? noServerText.implicitHeight + 20 : 0
        radius: 8
        color: Theme.withAlpha(Theme.tint("orange"), 0.16)
        border.color: Theme.withAlpha(Theme.tint("orange"), 0.45)
        Text {
            id: noServerText
            x: 12
            y: 10
            width: parent.width - 24
            text: qsTr("No notification service answers on this desktop, so none of these notices can be shown. They appear once one runs (most desktops start it themselves).")
            color: Theme.textPrimary
            font.pixelSize: Theme.fontBody
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
        }
    }

    SettingsGroup {
        title: qsTr("New files")
        footnote: qsTr("Quillmoor looks at these folders while it is running and tells you once things have settled, not at every file. A banner appears only when Quillmoor is not the app in front.")
        SettingRow {
            entry: "newfiles"
            NoticeSwitch { key: "alertNewFiles"; title: parent.parent.title }
        }
        Column {
            objectName: "watchedFolders"
            width: parent.width
            spacing: Theme.spaceS
            enabled: AppSettings.alertNewFiles
            opacity: enabled ? 1 : 0.45
            Repeater {
                model: AppSettings.alertFolders
                delegate: FolderListRow {
                    required property string modelData
                    objectName: "watchedFolder"
                    path: modelData
                    onRemoved: NotificationPane.removeFolder(modelData)
                }
            }
            Text {
                objectName: "noWatchedFolders"
                visible: AppSettings.alertFolders.length === 0
                text: qsTr("No folders watched.")
                color: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textSecond, 0.45) : Theme.textSecond
                font.pixelSize: Theme.fontBody
                textFormat: Text.PlainText
            }
            SettingsButton {
                objectName: "addWatchedFolder"
                text: qsTr("Add folder…")
                enabled: !FolderChooser.asking
                onClicked: pane.chooserTicket = FolderChooser.choose(qsTr("Choose folders to watch for new files."))
            }
        }
    }

    SettingsGroup {
        title: qsTr("Storage")
        footnote: qsTr("These follow the index, so they speak when it next updates. Each one says its piece once and stays quiet until there is something new to say.")
        Repeater {
            model: [
                { entry: "largefiles", value: "alertLargeFileMB", values: [500, 1000, 2000, 5000, 10000], unit: "MB", key: "alertLargeFile" },
                { entry: "fastgrowth", value: "alertFastGrowthGB", values: [2, 5, 10, 20, 50], unit: "GB", key: "alertFastGrowth" },
                { entry: "olddownloads", value: "alertOldDownloadsGB", values: [1, 5, 10, 20, 50], unit: "GB", key: "alertOldDownloads" },
                { entry: "fulltrash", value: "alertFullTrashGB", values: [1, 5, 10, 20, 50], unit: "GB", key: "alertFullTrash" }
            ]
            delegate: thresholdRow
        }
    }

    SettingsGroup {
        title: qsTr("Clean-up")
        footnote: qsTr("Each one says its piece once, and again only after a while if the figure is still over the line.")
        Repeater {
            model: [
                { title: qsTr("More duplicates"), detail: qsTr("Tell me when a duplicate scan finds this much more than the one before."), value: "alertDupGrewMB", values: [100, 500, 1000, 5000], unit: "MB", key: "alertDupGrew" },
                { title: qsTr("Old files"), detail: qsTr("Tell me when large files that have not been opened for a year add up to this much."), value: "alertNotOpenedGB", values: [1, 5, 10, 20, 50], unit: "GB", key: "alertNotOpened" },
                { title: qsTr("Installers"), detail: qsTr("Tell me when installers for apps you already have add up to this much."), value: "alertInstallersGB", values: [1, 2, 5, 10], unit: "GB", key: "alertInstallers" }
            ]
            delegate: thresholdRow
        }
    }

    SettingsGroup {
        title: qsTr("Growth")
        footnote: qsTr("These compare with the disk's own history, so they speak once there are a few weeks of it.")
        SettingRow {
            title: qsTr("Disk filling faster than usual")
            detail: qsTr("Tell me when the disk grows at least twice as fast as it usually does.")
            NoticeSwitch { key: "alertDiskFaster"; title: parent.parent.title }
        }
        SettingRow {
            id: categoryRow
            title: qsTr("A kind of file is growing")
            detail: qsTr("Tell me when a kind of file grows this much in 30 days.")
            ThresholdPicker {
                key: "alertCategoryGrowthPercent"
                title: categoryRow.title
                values: [25, 50, 100, 200]
                unit: "%"
                keepCurrent: false
                enabled: AppSettings.alertCategoryGrowth
                anchors.verticalCenter: parent.verticalCenter
            }
            NoticeSwitch { key: "alertCategoryGrowth"; title: categoryRow.title; anchors.verticalCenter: parent.verticalCenter }
        }
    }

    SettingsGroup {
        title: qsTr("Desktop")
        footnote: qsTr("Quillmoor counts what lies directly on the Desktop, and tells you at most once a week.")
        Repeater {
            model: [
                { title: qsTr("Screenshots"), detail: qsTr("Tell me when this many screenshots are on the Desktop."), value: "alertScreenshotCount", values: [25, 50, 100, 200], unit: "", key: "alertScreenshots" },
                { title: qsTr("Loose files"), detail: qsTr("Tell me when this many files are on the Desktop."), value: "alertDesktopCount", values: [25, 50, 100, 200], unit: "", key: "alertDesktopClutter" }
            ]
            delegate: thresholdRow
        }
    }

    SettingsGroup {
        title: qsTr("Reminders")
        SettingRow {
            title: qsTr("Trash about to be emptied")
            // Usable whether or not automatic emptying is set up; without it no reminder comes.
            detail: qsTr("Tell me a few days before the Trash is emptied automatically. Needs automatic emptying to be set up for the Trash.")
            NoticeSwitch { key: "alertTrashSoon"; title: parent.parent.title }
        }
        SettingRow {
            entry: "weekly"
            NoticeSwitch { key: "alertWeekly"; title: parent.parent.title }
        }
    }

    SettingsGroup {
        title: qsTr("Finished jobs")
        footnote: qsTr("A banner appears only when Quillmoor is not the app in front. Copies, moves and extractions are reported when they take more than ten seconds.")
        SettingRow {
            entry: "notifications"
            NoticeSwitch { key: "notifyJobsDone"; title: parent.parent.title }
        }
        SettingRow {
            title: qsTr("Duplicate scans")
            detail: qsTr("Tell me when the scan is done and what it found.")
            NoticeSwitch { key: "notifyDuplicateScan"; title: parent.parent.title }
        }
        SettingRow {
            title: qsTr("Play a sound")
            detail: qsTr("A short sound with each of these, also while Quillmoor is in front.")
            NoticeSwitch { key: "playDoneSound"; title: parent.parent.title }
        }
    }

    SettingsGroup {
        entry: "lowdisk"
        SettingRow {
            title: qsTr("Warn me")
            detail: qsTr("Shown through the desktop's notifications.")
            NoticeSwitch { key: "lowSpaceAlert"; title: parent.parent.title }
        }
        SettingRow {
            id: lowSpaceRow
            enabled: AppSettings.lowSpaceAlert
            title: qsTr("When free space is below")
            detail: qsTr("Of the whole disk.")
            ThresholdPicker {
                key: "lowSpacePercent"
                title: lowSpaceRow.title
                width: 90
                values: [5, 10, 15, 20]
                unit: qsTr("%")
                keepCurrent: false
            }
        }
    }

    // A row of a threshold and its switch: the picker is usable only while the switch is on.
    Component {
        id: thresholdRow
        SettingRow {
            id: rowItem
            required property var modelData
            required property int index
            entry: modelData.entry || ""
            title: modelData.entry ? SettingsEntries.title(modelData.entry) : modelData.title
            detail: modelData.entry ? SettingsEntries.detail(modelData.entry) : modelData.detail
            ThresholdPicker {
                key: rowItem.modelData.value
                title: rowItem.title
                values: rowItem.modelData.values
                unit: rowItem.modelData.unit
                enabled: AppSettings[rowItem.modelData.key]
                anchors.verticalCenter: parent.verticalCenter
            }
            NoticeSwitch { key: rowItem.modelData.key; title: rowItem.title; anchors.verticalCenter: parent.verticalCenter }
        }
    }

    Connections {
        target: FolderChooser
        function onAnswered(ticket, folders) {
            if (ticket === pane.chooserTicket)
                NotificationPane.addFolders(folders)
        }
    }
}
