import QtQuick
import Quillmoor

// The About pane: what is running (version, system, architecture), how to reach support, the
// update checks (the settings window's Updates group, with a note on how updates are verified), a few
// counts and sizes read from the running program with the data folder, and the reset of every
// setting, asked first through the settings window's presenter. Nothing the pane shows is sent
// anywhere. Its facts and actions are AboutFacts.
Column {
    id: pane
    objectName: "aboutPane"
    spacing: Theme.spaceXXL

    AboutFacts { id: facts }

    // The settings window's state, handed over by the window (its presenter asks the reset question).
    property QtObject windowModel: null

    component Hairline: Rectangle {
        width: parent ? parent.width : 0
        height: 1
        color: Theme.firm(Theme.edgeSubtle, Theme.increasedContrast)
    }

    SettingsGroup {
        title: "Quillmoor"
        SettingFact { objectName: "aboutVersion"; label: qsTr("Version"); value: facts.version }
        SettingFact { objectName: "aboutSystem"; label: qsTr("System"); value: facts.system }
        SettingFact { objectName: "aboutArchitecture"; label: qsTr("Architecture"); value: facts.architecture }
    }

    SettingsGroup {
        title: qsTr("Support")
        SettingRow {
            entry: "support"
            SettingsButton {
                objectName: "contactSupport"
                text: qsTr("Open Support Page…")
                Accessible.name: qsTr("Contact support")
                onClicked: SupportLinks.openContactPage()
            }
        }
        SettingRow {
            title: qsTr("Email address")
            detail: qsTr("Click to copy it.")
            CopyAddressPill { }
        }
    }

    UpdatesGroup {
        objectName: "aboutUpdates"
        footnote: qsTr("Quillmoor reads a signed update feed, checks its signature and tells you when a new version is out. Your package manager installs it: Quillmoor itself downloads and installs nothing.")
    }

    SettingsGroup {
        title: qsTr("Diagnostics")
        footnote: qsTr("Everything here is read from the running app. None of it is sent anywhere.")
        SettingFact { objectName: "aboutFilesIndexed"; label: qsTr("Files indexed"); value: facts.filesIndexed }
        SettingFact { objectName: "aboutFoldersIndexed"; label: qsTr("Folders indexed"); value: facts.foldersIndexed }
        SettingFact { objectName: "aboutIndexFile"; label: qsTr("Index file"); value: facts.indexFile }
        SettingFact { objectName: "aboutHistoryFile"; label: qsTr("History file"); value: facts.historyFile }
        SettingFact { objectName: "aboutCollections"; label: qsTr("Collections"); value: facts.collections }
        SettingFact { objectName: "aboutShelves"; label: qsTr("Shelves"); value: facts.shelves }
        SettingFact { objectName: "aboutRecipes"; label: qsTr("Rename recipes"); value: facts.recipes }
        Hairline { }
        SettingsButton {
            objectName: "aboutShowDataFolder"
            text: qsTr("Show data folder in Files")
            onClicked: facts.showDataFolder()
        }
    }

    SettingsGroup {
        title: qsTr("Reset")
        footnote: qsTr("Resetting preferences does not touch a single file of yours, and leaves your collections, shelves, recipes and favourites alone.")
        SettingRow {
            entry: "reset"
            SettingsButton {
                objectName: "aboutReset"
                text: qsTr("Reset…")
                destructive: true
                enabled: pane.windowModel !== null
                onClicked: resetQuestion.ask()
            }
        }
    }

    SettingsQuestion {
        id: resetQuestion
        objectName: "resetQuestion"
        host: pane.Window.window ? pane.Window.window.contentItem : null
        presenter: pane.windowModel ? pane.windowModel.presenter : null
        requestId: "resetAll"
        title: qsTr("Reset every setting?")
        message: qsTr("Preferences return to their defaults, and so does the layout of the control panel. Language, Open at login and update checks stay as they are. Your files, collections, shelves, rename recipes, favourites and the index are all left as they are.")
                 + (facts.signedIn ? "\n\n" + qsTr("Your other computers signed in to this account get these defaults too.") : "")
        actionLabel: qsTr("Reset Settings")
        destructive: true
        onAccepted: facts.resetSettings()
    }
}
