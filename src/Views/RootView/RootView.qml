import QtQuick
import Quillmoor

// The whole content of the main window. Layers from the bottom: the backdrop and the main content
// (both built only once the first run is completed or the onboarding let it mount), the command
// palette (z 10), the onboarding (z 100), and over everything the product tour. The main content
// holds the working area (top bar; sidebar, main pane and control panel with a resize handle
// between neighbours; the video overlay; the status bar), the window's one sheet and its three
// questions. The window's presenter (rootState.presenter) is the one owner of what shows over the
// content: every layer here is a request to it, and the lock that rows read
// (WindowContext.interactionLocked) is its answer, covering the main content.
//
// Each later view plugs into its slot by replacing the slot's placeholder component below
// (sidebarView, folderView, dashboardView, duplicatesView, controlPanelView, statusBarView,
// transportBarView, videoOverlayView, commandCenterView, onboardingView, tourOverlayView,
// shelfStripView); the Loaders keep their objectNames ("sidebarSlot", ...).
Item {
    id: root
    objectName: "rootView"

    // --- the window's models
    property QtObject browser: null
    property bool showStorage: false
    property bool showDuplicates: false
    // The palette and the tour show while their requests are queued: the presenter's one answer.
    readonly property bool showCommandCenter: root.queued("palette")
    property bool videoShown: false
    property bool catchingDrag: Shelves.isCatchingDrag
    readonly property bool tourActive: root.queued("tour")
    property string paneLabelText: ""
    // The label is a notice to show over the pane (a place asked for that does not exist).
    property bool paneNotice: false
    // The notice's second line: what the person can do about it.
    property string paneNoticeHint: ""
    signal paneNoticeDismissed()
    readonly property alias windowState: rootState
    readonly property alias context: windowContext
    readonly property alias layout: paneLayout
    readonly property bool panelOpen: rootState.controlPanelOpen

    // --- the slots' views (placeholders until each view is built)
    property Component transportBarView: Component { PlayerBar {} }
    property Component sidebarView: Component {
        SidebarView {
            model: SidebarModel {}
            onSettingsRequested: root.settingsRequested()
        }
    }
    // The sidebar's settings button: the window opens the settings.
    signal settingsRequested()
    property Component folderView: Component {
        Item {
            MainPane { anchors.fill: parent }
            // What the shell says about the window's place. A place asked for from outside that does
            // not exist (a path on the command line) is said over the pane, until another place
            // shows or the person dismisses it; otherwise the label names the place, unseen.
            Rectangle {
                objectName: "paneNotice"
                anchors.fill: parent
                visible: root.paneNotice
                radius: 14
                color: Theme.panel
                border.width: 1
                border.color: Theme.firmEdgeStrong
                Accessible.role: Accessible.AlertMessage
                Accessible.name: root.paneLabelText
                MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons; onWheel: (w) => w.accepted = true }
                Column {
                    anchors.centerIn: parent
                    width: Math.min(parent.width - 48, 460)
                    spacing: 10
                    Symbol {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: "questionmark.folder"
                        size: 30
                        weight: Font.Light
                        color: Theme.destructiveTint
                    }
                    Text {
                        objectName: "paneLabel"
                        width: parent.width
                        text: root.paneLabelText
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignHCenter
                        font.pixelSize: Theme.fontHeadline
                        font.weight: Font.DemiBold
                        color: Theme.textPrimary
                    }
                    Text {
                        width: parent.width
                        objectName: "paneNoticeHint"
                        text: root.paneNoticeHint
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignHCenter
                        font.pixelSize: Theme.fontCallout
                        color: Theme.textSecond
                    }
                    SecondaryButton {
                        objectName: "paneNoticeDismiss"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: qsTr("OK")
                        onClicked: root.paneNoticeDismissed()
                    }
                }
            }
        }
    }
    property Component dashboardView: Component { PanePlaceholder { title: qsTr("Storage dashboard") } }
    // The views that are not on screen at a usual start (the dashboard, the duplicates review, the
    // palette, the film, the first run, the tour) are made from their files the first time they
    // show: their QML, the larger part of the window's, is not compiled while the window is made. A
    // slot with a file named takes it; without one, its component.
    property url dashboardFile: ""
    property url commandCenterFile: ""
    readonly property url duplicatesFile: "../Duplicates/DuplicatesPane.qml"
    // The storage pane's view asked for the palette (the dashboard's search field).
    signal searchRequested()
    property Component controlPanelView: Component { ControlPanelView {} }
    property Component statusBarView: Component { StatusBar {} }
    readonly property url videoOverlayFile: "../Player/VideoOverlay.qml"
    property Component commandCenterView: Component { PanePlaceholder { title: qsTr("Command palette"); width: 640; height: 420 } }
    property Component shelfStripView: Component { ShelfLandingStrip {} }
    readonly property url tourOverlayFile: "../ProductTour/ProductTourOverlay.qml"
    // The first run's introduction; it ends by marking the first launch completed, which withdraws
    // its request.
    readonly property url onboardingFile: "../OnboardingView/OnboardingView.qml"

    // The component made from `file` (once for the window's life), or `component` when no file is
    // named.
    property var viewsFromFiles: ({})
    function viewFrom(file, component) {
        const key = file.toString()
        if (key.length === 0)
            return component
        let made = viewsFromFiles[key]
        if (!made) {
            made = Qt.createComponent(file)
            viewsFromFiles[key] = made
        }
        return made
    }

    RootState {
        id: rootState
        browser: root.browser
    }
    // Whether the presenter queues the request `id`.
    function queued(id) { return rootState.presenter.queuedIds.indexOf(id) >= 0 }
    // Escape and Return go to the head of the queue while anything is queued.
    PresenterKeys { presenter: rootState.presenter }
    WindowContext {
        id: windowContext
        content: mainContent
        frameItem: root
        presenter: rootState.presenter
    }
    PaneLayout {
        id: paneLayout
        available: Math.max(0, root.width - 2 * 10)   // less the padding around the row
        storedSidebar: rootState.sidebarWidth
        storedInspector: rootState.inspectorWidth
        panelOpen: rootState.controlPanelOpen
        dashboardShown: root.showStorage && !root.showDuplicates
    }
    // A window too narrow for the control panel beside the main pane drops the panel first.
    PanelRoom { objectName: "panelRoom"; room: paneLayout.panelFits }
    WindowConfigurator { id: configurator }

    // Text editing ends when the dashboard shows and when the duplicates review comes or goes, so
    // the window's own keys work again.
    function endTextEditing() {
        const w = root.Window.window
        const focused = w ? w.activeFocusItem : null
        if (focused && (focused instanceof TextInput || focused instanceof TextEdit))
            root.forceActiveFocus()
    }
    onShowStorageChanged: if (showStorage) endTextEditing()
    // Whether the cover colours follow onto the dashboard (written only when it changes).
    Binding { target: CoverFollow; property: "onDashboard"; value: root.showStorage }
    onShowDuplicatesChanged: endTextEditing()

    // 1: the backdrop
    Loader {
        objectName: "backdropLayer"
        anchors.fill: parent
        active: rootState.appMounted
        sourceComponent: Component { Backdrop {} }
    }

    // 2: the main content
    Item {
        id: mainContent
        objectName: "mainContent"
        anchors.fill: parent
        // Under the first-run layer the content takes no input. Under the tour it keeps its look (a
        // disabled content greys its buttons): the tour's overlay takes every click and key instead.
        enabled: !windowContext.appBlocked || root.tourActive
        opacity: rootState.firstLaunchCompleted ? 1 : 0
        Accessible.ignored: windowContext.appBlocked
        Behavior on opacity {
            enabled: rootState.animationsEnabled
            NumberAnimation { duration: 220; easing.type: Easing.OutCubic }
        }

        Loader {
            id: workingArea
            objectName: "workingArea"
            anchors.fill: parent
            active: rootState.appMounted
            sourceComponent: workingAreaComponent
        }

        // The shelf's landing strip at the trailing edge while a drag is caught.
        Loader {
            objectName: "shelfStripSlot"
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.topMargin: 10
            anchors.bottomMargin: 42
            active: root.catchingDrag && rootState.appMounted
            sourceComponent: root.shelfStripView
            opacity: active ? 1 : 0
            // Eases out over 0.24 s whatever the animation setting.
            Behavior on opacity { NumberAnimation { duration: 240; easing.type: Easing.OutCubic } }
        }

        SheetHost {
            objectName: "sheetHost"
            presenter: rootState.presenter
            kind: rootState.sheetKind
            sheetId: rootState.sheetId
            paths: rootState.sheetPaths
            onDismissed: (id) => rootState.dismissSheet(id)
        }

        // The questions, one at a time: the presenter's top question (its catalogue puts the Trash
        // first, then an extraction conflict, a notice, an alert). None while the first-run layer or
        // the tour holds the window: a question waits behind them and takes the keys when it comes up.
        RootDialog {
            objectName: "trashDialog"
            presenter: rootState.presenter
            requestId: "trash"
            shown: rootState.question === requestId && !windowContext.appBlocked
            title: rootState.trashPrompt
            message: rootState.trashMessage
            buttons: [
                // The Trash can be undone: the default button, not the red one.
                { label: qsTr("Move to Trash"), role: "", action: () => rootState.confirmTrash() },
                { label: qsTr("Cancel"), role: "cancel", action: () => rootState.cancelTrash() }
            ]
        }
        RootDialog {
            objectName: "conflictDialog"
            presenter: rootState.presenter
            requestId: "conflict"
            shown: rootState.question === requestId && !windowContext.appBlocked
            title: rootState.conflictPrompt
            message: rootState.conflictMessage
            buttons: [
                { label: qsTr("Merge"), role: "", action: () => rootState.answerConflict("merge") },
                { label: qsTr("Keep Both"), role: "", action: () => rootState.answerConflict("keepBoth") },
                { label: qsTr("Replace"), role: "destructive", action: () => rootState.answerConflict("replace") },
                { label: qsTr("Cancel"), role: "cancel", action: () => rootState.cancelConflict() }
            ]
        }
        RootDialog {
            objectName: "noticeDialog"
            presenter: rootState.presenter
            requestId: "notice"
            shown: rootState.question === requestId && !windowContext.appBlocked
            title: rootState.noticeTitle
            message: rootState.noticeBody
            buttons: {
                const list = []
                if (rootState.noticeRecoveryTitle.length > 0)
                    list.push({ label: rootState.noticeRecoveryTitle, role: "", action: () => rootState.recoverNotice() })
                if (rootState.noticeCanExpand)
                    list.push({ label: qsTr("Show Details"), role: "", action: () => rootState.expandNotice() })
                list.push({ label: qsTr("OK"), role: "cancel", action: () => rootState.dismissNotice() })
                return list
            }
        }
        // An alert from the browser (an eject the system refused), after the questions.
        RootDialog {
            objectName: "alertDialog"
            presenter: rootState.presenter
            requestId: "alert"
            shown: rootState.question === requestId && !windowContext.appBlocked
            title: rootState.alertTitle
            message: rootState.alertMessage
            buttons: [ { label: qsTr("OK"), role: "cancel", action: () => rootState.dismissAlert() } ]
        }
    }

    // 3: the command palette
    Loader {
        objectName: "commandCenterSlot"
        anchors.fill: parent
        z: 10
        active: root.showCommandCenter || opacity > 0
        opacity: root.showCommandCenter ? 1 : 0
        // Closed, the palette gives the keys back to the window (and the folder's rows from it) at
        // once, not at the end of its fade: nothing else would take them from the emptied slot.
        readonly property bool up: root.showCommandCenter
        onUpChanged: if (!up && activeFocus) root.forceActiveFocus()
        Behavior on opacity {
            enabled: rootState.animationsEnabled
            NumberAnimation { duration: 120; easing.type: Easing.OutCubic }
        }
        sourceComponent: Item {
            Loader {
                id: commandCenter
                anchors.fill: parent
                sourceComponent: root.viewFrom(root.commandCenterFile, root.commandCenterView)
            }
            // The palette made from its file follows the window's flag.
            Binding {
                target: commandCenter.item
                property: "presented"
                value: root.showCommandCenter
                when: commandCenter.item !== null && root.commandCenterFile.toString().length > 0
            }
        }
    }

    // The first run's web form, chosen over the native onboarding while a page is installed, this
    // build can show it, and it has not been given up.
    readonly property url onboardingWebFile: "../OnboardingWeb/OnboardingWebSurface.qml"

    // 4: the onboarding
    Loader {
        objectName: "onboardingSlot"
        anchors.fill: parent
        z: 100
        // Shows while its request is queued (submitted at start when the first run is not completed).
        active: root.queued("firstRun")
        sourceComponent: !active ? null : root.viewFrom(OnboardingWebHost.showsWeb ? root.onboardingWebFile : root.onboardingFile, null)
        // The layer held the keys; the window takes them back (and the folder's rows from it).
        onActiveChanged: if (!active && activeFocus) root.forceActiveFocus()
    }

    // Over everything: the product tour.
    // Fades in when the tour starts; gone in the same frame when it ends.
    Loader {
        id: tourOverlay
        objectName: "tourOverlaySlot"
        anchors.fill: parent
        z: 300
        active: root.tourActive
        // Made from its file with the window's browser and context from its first moment.
        Component.onCompleted: setSource(root.tourOverlayFile, { browser: root.browser, context: windowContext })
        // The tour held the keys; the window takes them back (and the folder's rows from it).
        onActiveChanged: if (!active && activeFocus) root.forceActiveFocus()
        onLoaded: {
            if (!rootState.animationsEnabled)
                return
            tourFade.target = item
            tourFade.from = 0
            tourFade.start()
        }
        NumberAnimation { id: tourFade; property: "opacity"; to: 1; duration: 220; easing.type: Easing.OutCubic }
    }

    Component {
        id: workingAreaComponent
        Column {
            id: column
            Loader {
                id: transport
                objectName: "transportBarSlot"
                width: column.width
                height: item ? item.implicitHeight : 0
                sourceComponent: root.transportBarView
                property real windowControlGutter: 68   // room for the title-bar buttons
            }
            Item {
                id: columnsArea
                width: column.width
                height: column.height - transport.height - statusBar.height

                // The row of columns, rebuilt whole when the units, date style or extension
                // setting changes, so every size, date and name in it is written anew.
                Loader {
                    id: columns
                    objectName: "columnsSlot"
                    anchors.fill: parent
                    anchors.margins: 10
                    property string key: rootState.displayKey
                    onKeyChanged: { active = false; active = true }
                    sourceComponent: columnsComponent
                }
                Loader {
                    objectName: "videoOverlaySlot"
                    anchors.fill: parent
                    anchors.margins: 10
                    active: root.videoShown
                    sourceComponent: active ? root.viewFrom(root.videoOverlayFile, null) : null
                }
            }
            Loader {
                id: statusBar
                objectName: "statusBarSlot"
                width: column.width
                height: item ? item.implicitHeight : 0
                sourceComponent: root.statusBarView
            }
        }
    }

    Component {
        id: columnsComponent
        Item {
            id: row
            Loader {
                id: sidebar
                objectName: "sidebarSlot"
                x: 0
                width: paneLayout.sidebarWidth
                height: row.height
                sourceComponent: root.sidebarView
            }
            PaneResizeHandle {
                id: sidebarHandle
                objectName: "sidebarHandle"
                x: sidebar.width
                height: row.height
                edge: PaneResizeDrag.Trailing
                paneWidth: rootState.sidebarWidth
                minimum: paneLayout.sidebarMinimum
                maximum: paneLayout.sidebarMaximum
                onWidthRequested: (w) => rootState.sidebarWidth = w
            }
            Item {
                id: mainPane
                objectName: "mainPane"
                x: sidebarHandle.x + sidebarHandle.width
                width: Math.max(0, row.width - x - panelColumn.width)
                height: row.height

                Loader {
                    objectName: "folderSlot"
                    anchors.fill: parent
                    // Made the first time it shows (a window that opens on the storage pane may
                    // never need it), then kept for going back and forth.
                    active: !root.showStorage || item !== null
                    sourceComponent: root.folderView
                    opacity: root.showStorage ? 0 : 1
                    enabled: !root.showStorage
                    Accessible.ignored: root.showStorage
                    Behavior on opacity {
                        enabled: rootState.animationsEnabled
                        NumberAnimation { duration: 180; easing.type: Easing.InOutQuad }
                    }
                }
                Loader {
                    id: storageSlot
                    objectName: root.showDuplicates ? "duplicatesSlot" : "dashboardSlot"
                    anchors.fill: parent
                    // Made the first time the storage pane shows (a window that opens on a folder
                    // does not build the dashboard's cards before its first rows), then kept.
                    active: root.showStorage || item !== null
                    sourceComponent: !active ? null : root.showDuplicates ? root.viewFrom(root.duplicatesFile, null)
                                                                   : root.viewFrom(root.dashboardFile, root.dashboardView)
                    Connections {
                        target: storageSlot.item
                        ignoreUnknownSignals: true
                        function onSearchRequested() { root.searchRequested() }
                    }
                    opacity: root.showStorage ? 1 : 0
                    enabled: root.showStorage
                    visible: opacity > 0
                    Accessible.ignored: !root.showStorage
                    WindowContext.tourAnchor: "dashboard"
                    Behavior on opacity {
                        enabled: rootState.animationsEnabled
                        NumberAnimation { duration: 180; easing.type: Easing.InOutQuad }
                    }
                }
            }
            // The control panel and its handle, sliding in from the trailing edge.
            Item {
                id: panelColumn
                objectName: "controlPanelColumn"
                anchors.right: parent.right
                height: row.height
                clip: true
                // 0 closed, 1 open: only opening and closing animate; a window resize moves the
                // panel at once.
                property real reveal: root.panelOpen ? 1 : 0
                width: reveal * (paneLayout.inspectorWidth + 10)
                opacity: reveal
                Behavior on reveal {
                    enabled: rootState.animationsEnabled
                    NumberAnimation { duration: 200; easing.type: Easing.InOutQuad }
                }
                PaneResizeHandle {
                    objectName: "controlPanelHandle"
                    visible: root.panelOpen
                    height: parent.height
                    edge: PaneResizeDrag.Leading
                    paneWidth: rootState.inspectorWidth
                    minimum: paneLayout.inspectorMinimum
                    maximum: paneLayout.inspectorMaximum
                    onWidthRequested: (w) => rootState.inspectorWidth = w
                }
                Loader {
                    objectName: "controlPanelSlot"
                    x: 10
                    width: paneLayout.inspectorWidth
                    height: parent.height
                    active: root.panelOpen || parent.width > 0
                    sourceComponent: root.controlPanelView
                }
            }
        }
    }
}
