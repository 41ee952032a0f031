import QtQuick
import Quillmoor

// The Privacy pane: where the program's data lives and what it can and cannot read. The folders the
// index could not read (there is nothing to grant on this system: the folder's permissions decide),
// each disk's Trash as the dashboard last read it, the sizes of the files the program keeps, with
// forgetting the remembered duplicate scan and showing the data folder. The pane changes no setting;
// its facts and actions are PrivacyFacts.
Column {
    id: pane
    objectName: "privacyPane"
    spacing: Theme.spaceXXL

    PrivacyFacts { id: facts }
    // The last-opened cache's size is read each time the pane is shown.
    Component.onCompleted: facts.readLastOpenedCache()

    readonly property color secondInk: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textSecond, 0.45)
                                                               : Theme.textSecond
    // At most this many unreadable folders are listed by name.
    readonly property int folderLines: 8

    component Hairline: Rectangle {
        width: parent ? parent.width : 0
        height: 1
        color: Theme.firm(Theme.edgeSubtle, Theme.increasedContrast)
    }
    component Quiet: Text {
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: Theme.fontFootnote
        color: pane.secondInk
    }

    SettingsGroup {
        entry: "local"
        footnote: ""
        Row {
            width: parent.width
            spacing: 10
            Symbol {
                name: "lock.shield"
                size: 13
                color: Theme.accentInk
            }
            Column {
                width: parent.width - 23
                spacing: 6
                Text {
                    width: parent.width
                    text: SettingsEntries.detail("local")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: Theme.fontCallout
                    font.weight: Theme.weightMedium
                    color: Theme.textPrimary
                }
                Quiet {
                    objectName: "privacyWhere"
                    width: parent.width
                    text: qsTr("The index, the daily storage readings, your collections, shelves and rename recipes are files in %1 on this computer. No filename, folder structure, statistic or preview ever leaves it. If you sign in, the preferences listed under Account are stored with your account so your other computers can pick them up — and nothing else.").arg(facts.dataFolder)
                }
            }
        }
    }

    SettingsGroup {
        entry: "permissions"
        Row {
            objectName: "privacyAllReadable"
            visible: facts.unreadableFolders.length === 0
            spacing: 8
            Symbol { name: "checkmark.seal"; size: 12; color: pane.secondInk; anchors.verticalCenter: parent.verticalCenter }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Every folder the app indexes is readable.")
                textFormat: Text.PlainText
                font.pixelSize: Theme.fontBody
                color: pane.secondInk
            }
        }
        Repeater {
            model: facts.unreadableFolders.slice(0, pane.folderLines)
            delegate: Row {
                required property string modelData
                objectName: "privacyUnreadable"
                property string path: modelData
                width: parent ? parent.width : 0
                spacing: 8
                Symbol { id: lock; name: "lock.fill"; size: 11; color: Theme.accentInk; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    width: parent.width - lock.width - 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: parent.modelData
                    textFormat: Text.PlainText
                    elide: Text.ElideLeft
                    font.pixelSize: Theme.fontBody
                    color: Theme.textPrimary
                }
            }
        }
        Quiet {
            objectName: "privacyMoreUnreadable"
            visible: facts.unreadableFolders.length > pane.folderLines
            width: parent.width
            text: qsTr("and %n more", "", facts.unreadableFolders.length - pane.folderLines)
        }
        Hairline { }
        Quiet {
            width: parent.width
            text: qsTr("Keep folders out of the index entirely in the Indexing pane.")
        }
        Repeater {
            model: facts.trashRows
            delegate: Column {
                id: trashRow
                required property var modelData
                objectName: "privacyTrash"
                property string reading: modelData.state
                width: parent ? parent.width : 0
                spacing: Theme.spaceL
                Hairline { }
                Row {
                    width: parent.width
                    spacing: 8
                    Item {
                        width: 14
                        height: 14
                        anchors.verticalCenter: parent.verticalCenter
                        Symbol {
                            anchors.centerIn: parent
                            name: trashRow.modelData.state === "denied" ? "lock.fill" : "trash"
                            size: 11
                            color: trashRow.modelData.state === "denied" ? Theme.accentInk : pane.secondInk
                        }
                    }
                    Text {
                        id: trashName
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 14 - 16 - trashState.implicitWidth
                        text: qsTr("Trash on %1").arg(trashRow.modelData.name)
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: Theme.fontBody
                        color: Theme.textPrimary
                    }
                    Text {
                        id: trashState
                        objectName: "privacyTrashState"
                        anchors.verticalCenter: parent.verticalCenter
                        text: {
                            switch (trashRow.modelData.state) {
                            case "denied": return qsTr("Not readable")
                            case "readable": return qsTr("Readable")
                            case "unknown": return qsTr("Trash size unknown")
                            }
                            return qsTr("Not measured yet")
                        }
                        textFormat: Text.PlainText
                        font.pixelSize: Theme.fontBody
                        color: pane.secondInk
                    }
                }
            }
        }
        Quiet {
            objectName: "privacyTrashDenied"
            visible: facts.trashDenied
            width: parent.width
            text: qsTr("Quillmoor can’t read every Trash folder. Change that folder’s permissions to let it.")
        }
        Quiet {
            width: parent.width
            font.pixelSize: Theme.fontCaption
            text: qsTr("The size of the Trash is read from ~/.local/share/Trash and each disk’s .Trash-%1 folder (the freedesktop Trash folders). Quillmoor shows “unknown” rather than zero until it can read them.").arg(facts.userId)
        }
    }

    SettingsGroup {
        title: qsTr("Stored data")
        SettingFact { objectName: "privacyIndexFile"; label: qsTr("Index file"); value: facts.indexFile }
        SettingFact { objectName: "privacyHistoryFile"; label: qsTr("History file"); value: facts.historyFile }
        SettingFact { objectName: "privacyLastOpened"; label: qsTr("Last-opened cache"); value: facts.lastOpenedCache }
        SettingFact { objectName: "privacyDuplicateScan"; label: qsTr("Duplicate scan"); value: facts.duplicateScan }
        Item {
            visible: facts.hasDuplicateScan
            width: parent.width
            height: Math.max(forgetNote.implicitHeight, forget.implicitHeight)
            Quiet {
                id: forgetNote
                anchors.left: parent.left
                anchors.right: forget.left
                anchors.rightMargin: Theme.spaceM
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("What the last duplicate scan found, so the dashboard can show it before you scan again.")
            }
            SettingsButton {
                id: forget
                objectName: "privacyForget"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Forget")
                onClicked: facts.forgetDuplicateScan()
            }
        }
        SettingsButton {
            objectName: "privacyShowDataFolder"
            text: qsTr("Show data folder in Files")
            onClicked: facts.showDataFolder()
        }
    }
}
