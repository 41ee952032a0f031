import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Window
import Quillmoor

// The main window: the menus above the root view, which lays out the sidebar, the main pane, the
// control panel and the bars, and presents the window's sheet and questions.
ApplicationWindow {
    id: root
    objectName: "mainWindow"
    width: 1440
    height: 900
    minimumWidth: 1100
    minimumHeight: 680
    visible: false
    color: Theme.base
    title: "Quillmoor"

    menuBar: ShellMenuBar { id: shellMenuBar; commands: shellCommands }

    // A screen smaller than these sizes (a small laptop, a scale of 2) bounds both the least and the
    // first size to its available area: the program keeps the window inside its screen (WindowFit).

    // Opens one of the menus under its title, as F10 and Alt+its letter do.
    function openMenu(index) { shellMenuBar.openMenu(index) }

    // The player's state the window follows (the video overlay).
    PlayerBarModel { id: playerState }

    RootView {
        id: rootView
        anchors.fill: parent
        videoShown: playerState.showVideo && playerState.isVideo
        onSettingsRequested: shellCommands.trigger("settings")
        browser: windowBrowser
        showStorage: mainModel.showStorage
        dashboardFile: Qt.resolvedUrl("Dashboard/DashboardScreen.qml")
        onSearchRequested: if (rootView.windowState.presenter) rootView.windowState.presenter.showCommandCenter = true
        showDuplicates: mainModel.showDuplicates
        commandCenterFile: Qt.resolvedUrl("CommandCenter/CommandCenterView.qml")
        paneNotice: mainModel.missingPath.length > 0 || mainModel.foldersNotice.length > 0
        onPaneNoticeDismissed: mainModel.missingPath.length > 0 ? mainModel.dismissMissingPath()
                                                                : mainModel.dismissFoldersNotice()
        paneNoticeHint: mainModel.missingPath.length > 0 ? qsTr("Check the path, or choose a place in the sidebar.")
            : mainModel.foldersHint.length > 0 ? mainModel.foldersHint
            : qsTr("Changes last until Quillmoor quits. Make it a folder of yours, or a link to one.")
        paneLabelText: mainModel.missingPath.length > 0 ? qsTr("“%1” does not exist.").arg(mainModel.missingPath)
            : mainModel.foldersNotice.length > 0 ? mainModel.foldersNotice
            : mainModel.pane === "storage" ? qsTr("Storage dashboard")
            : mainModel.pane === "duplicates" ? qsTr("Duplicates")
            : mainModel.location.length > 0 ? mainModel.location
            : qsTr("Home")
    }

    // The stores' confirmations (clear or delete a shelf, delete a collection, name prompts): made
    // from their file when the first is asked for, over the window's content, and kept.
    property Item storePromptSheet: null
    function makeStorePromptSheet() {
        if (storePromptSheet || !StorePrompts.pending)
            return
        const component = Qt.createComponent("Stores/StorePromptSheet.qml")
        storePromptSheet = component.createObject(root.contentItem)
    }
    Connections {
        target: StorePrompts
        function onRequestChanged() { root.makeStorePromptSheet() }
    }
    Component.onCompleted: makeStorePromptSheet()
}
