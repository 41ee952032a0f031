import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Window
import Quillmoor

// The folder view of the main window: a strip with back, forward, enclosing folder, the folder's
// name and the list / grid switch; under it the folder's rows as a list (column header, file rows)
// or as an icon grid, or in their place the state of the folder (cannot be read, being read, empty,
// only hidden files, no matches). The pane takes dropped files into the shown folder. Everything
// lasting lives in the browser behind `paneModel`.
Item {
    id: paneRoot
    objectName: "folderPane"
    property MainPaneModel paneModel: MainPaneModel {}
    readonly property bool listMode: paneModel.viewMode === "list"
    readonly property bool showsRows: paneModel.stateKind === "rows"
    readonly property Item activeView: listMode ? listLoader.item : gridLoader.item

    Accessible.role: Accessible.Pane
    Accessible.name: qsTr("Folder")

    SurfaceShape {
        anchors.fill: parent
        radius: 14
        color: Theme.panel
    }
    // The wash at the top of the pane, tinted by the cover colours the pane publishes.
    HeaderBackdrop {
        objectName: "headerBackdrop"
        width: parent.width
        height: 340
        radius: 14
        banner: CoverColours.banner
    }
    // The header cover's colour reading (or the open collection's cover picture's) made the window's.
    CoverPublisher {
        id: coverPublisher
        collectionId: paneHeaderModel.collectionId
    }
    FolderHeaderModel { id: paneHeaderModel }

    FileContextMenu { id: fileMenu }
    // Drags out of the rows and cells carry the drag badge as their picture.
    DragStarter {
        id: paneDragStarter
        floatingColor: Theme.floating
        textColor: Theme.textPrimary
        edgeColor: Theme.firmEdgeStrong
        accentColors: Theme.accentFill
        onAccentColor: Theme.onAccent
        // Drags of rows and cells are caught by the shelf's landing strip.
        onStarted: Shelves.isCatchingDrag = true
    }
    ActionRowModel { id: paneActions }

    // Drops on the pane's own space go into the shown folder.
    DropArea {
        id: paneDrop
        anchors.fill: parent
        enabled: paneRoot.paneModel.canReceiveFiles
        onEntered: (drag) => { drag.accepted = drag.hasUrls }
        onDropped: (drop) => {
            const copy = drop.proposedAction === Qt.CopyAction
            if (paneRoot.paneModel.drop(drop.urls, -1, copy))
                drop.accept(copy ? Qt.CopyAction : Qt.MoveAction)
        }
    }

    Column {
        anchors.fill: parent
        PaneToolbar { id: toolbar; width: parent.width; onRowsAsked: paneRoot.takeKeysFromSearch() }
        Rectangle { width: parent.width; height: 1; color: Theme.firmEdgeSubtle }

        // The rows or cells, under the folder header, which scrolls with them (the views' header).
        Item {
            id: content
            width: parent.width
            height: parent.height - toolbar.height - 1
            clip: true

            Loader {
                id: listLoader
                anchors.fill: parent
                active: paneRoot.listMode
                sourceComponent: listComponent
            }
            Loader {
                id: gridLoader
                anchors.fill: parent
                active: !paneRoot.listMode
                sourceComponent: gridComponent
            }
            // The state of the folder in place of rows, under the header.
            Loader {
                id: stateLoader
                anchors.fill: parent
                anchors.topMargin: paneRoot.activeView && paneRoot.activeView.headerItem
                                   ? paneRoot.activeView.headerItem.height : 0
                active: !paneRoot.showsRows
                sourceComponent: paneRoot.paneModel.stateKind === "loading" ? loadingComponent : stateComponent
            }
        }
    }

    // The drop outline: the pane's edge, lit while files hover it; lighting up and going out ease with
    // the hover motion (at once with animations off or reduced motion). `moving`: an ease is under way.
    SurfaceShape {
        id: dropOutline
        objectName: "dropOutline"
        readonly property bool lit: paneDrop.containsDrag
        readonly property bool moving: outlineWidth.running || outlineColour.running
        anchors.fill: parent
        radius: 14
        color: "transparent"
        borderWidth: lit ? 2 : 1
        borderColor: lit ? Theme.withAlpha(Theme.accentInk, 0.65) : Theme.firmEdgeStrong
        Behavior on borderWidth {
            enabled: Theme.animate
            NumberAnimation { id: outlineWidth; duration: Theme.motionHover; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeOut }
        }
        Behavior on borderColor {
            enabled: Theme.animate
            ColorAnimation { id: outlineColour; duration: Theme.motionHover; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeOut }
        }
    }

    // The rows hold the keyboard whenever the pane shows a folder and no field, sheet or question
    // holds it. When the place changes (a sidebar click, a typed path, Back) or the rows come, they
    // take it from anything but a text field or a layer over the window (a sheet, a question, a
    // popup, the first-run layer, the tour: items with `keyboardLayer`). When the focus falls back to the
    // window (a field, a sheet, a question or the first-run layer closed) or to a button inside the
    // pane, they take it back; a control elsewhere (a sidebar button) keeps it until the place changes.
    function claimKeyboard(placeChanged) {
        const w = paneRoot.Window.window
        const target = paneRoot.showsRows ? paneRoot.activeView : stateLoader.item
        if (!w || !target || !paneRoot.visible || !paneRoot.enabled)
            return
        const focused = w.activeFocusItem
        if (focused === target || !paneRoot.mayTakeFrom(focused, w, placeChanged))
            return
        target.forceActiveFocus()
    }
    function mayTakeFrom(focused, w, placeChanged) {
        if (!focused || focused === w.contentItem)
            return true
        if (focused instanceof TextInput || focused instanceof TextEdit)
            return false
        // A control the keyboard moved to (Tab or Backtab) keeps the keys until the place changes, so
        // that Tab walks the toolbar, the header's chips and the panel: a click on a button hands them
        // back to the rows, a Tab does not. A plain item takes focus only from Tab.
        if (!placeChanged && (focused.visualFocus === true
                              || (focused.activeFocusOnTab === true && focused.focusPolicy === undefined)))
            return false
        for (let p = focused; p; p = p.parent) {
            if (p.keyboardLayer === true || p === T.Overlay.overlay)
                return false
            if (p === paneRoot)
                return true
        }
        if (placeChanged)
            return true
        for (let p = paneRoot.parent; p; p = p.parent) {
            if (p === focused)
                return true   // a scope that holds the pane: nobody in particular has the keys
        }
        return false
    }
    // Down in the search field goes on to the matches: the rows take the keys and the Down moves the
    // selection there, as it does at the rows (to the first row when none shown is selected).
    function takeKeysFromSearch() {
        if (!paneRoot.showsRows || !paneRoot.activeView)
            return
        paneRoot.activeView.forceActiveFocus()
        paneRoot.paneModel.key(Qt.Key_Down, Qt.NoModifier, "")
    }
    function claimForPlace() { claimKeyboard(true) }
    function claimBack() { claimKeyboard(false) }
    Connections {
        target: paneRoot.Window.window
        function onActiveFocusItemChanged() { Qt.callLater(paneRoot.claimBack) }
    }
    Connections {
        target: paneRoot.paneModel
        function onLocationChanged() { Qt.callLater(paneRoot.claimForPlace) }
    }
    onActiveViewChanged: {
        Qt.callLater(paneRoot.claimForPlace)
        Qt.callLater(paneRoot.reportBand)
    }
    onShowsRowsChanged: {
        Qt.callLater(paneRoot.claimForPlace)
        Qt.callLater(paneRoot.reportBand)
    }
    onEnabledChanged: Qt.callLater(paneRoot.claimBack)
    onVisibleChanged: Qt.callLater(paneRoot.claimBack)
    Component.onCompleted: Qt.callLater(paneRoot.claimForPlace)

    // One page of Page Up / Page Down: the rows or cells the view shows, less one row for context.
    Binding {
        target: paneRoot.paneModel
        property: "pageRows"
        value: {
            const view = paneRoot.activeView
            if (!view)
                return 1
            if (paneRoot.listMode)
                return Math.max(1, Math.floor(view.height / paneRoot.paneModel.metrics.rowHeight) - 1)
            return view.columnCount * Math.max(1, Math.floor(view.height / view.cellHeight))
        }
    }

    Connections {
        target: paneRoot.paneModel
        function onScrollRequested(row) {
            if (!paneRoot.activeView)
                return
            if (paneRoot.listMode)
                paneRoot.activeView.positionViewAtIndex(row, ListView.Contain)
            else
                paneRoot.activeView.showItem(row)
        }
    }

    // Tells the browser which rows are on screen, so that media facts and pictures reach them first
    // (the band is widened ahead of the scroll by ListViewport; the app forwards it to the browser).
    function reportBand() {
        if (typeof ListViewport === "undefined")
            return
        const view = paneRoot.activeView
        if (!view || !paneRoot.showsRows || view.count === 0) {
            ListViewport.reset()
            return
        }
        if (view.gliding)
            return
        // The grid's rows hold `columnCount` items each: its band is counted in items.
        const perRow = paneRoot.listMode ? 1 : view.columnCount
        const items = paneRoot.listMode ? view.count : view.itemCount
        const x = view.width / 2
        let first = view.indexAt(x, view.contentY + 1)
        let last = view.indexAt(x, view.contentY + view.height - 1)
        if (first < 0)
            first = view.indexAt(x, view.contentY + 40) // under the column header or the grid's margin
        if (first < 0)
            first = 0
        if (last < 0)
            last = view.count - 1 // below the last row
        ListViewport.update(first * perRow, Math.min(items - 1, last * perRow + perRow - 1), items)
    }

    // Space typed within a name's pause is part of the name: the list takes it before the window's
    // Play/Preview shortcut.
    function overrideKey(event) {
        event.accepted = event.key === Qt.Key_Space && event.modifiers === Qt.NoModifier && paneRoot.paneModel.typingAhead()
    }

    function routeKey(event) {
        // The Menu key (and Shift+F10) opens the row menu of the selected item, under its row.
        if (event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && event.modifiers === Qt.ShiftModifier)) {
            const target = paneRoot.paneModel.menuTarget()
            if (target.length > 0) {
                const view = paneRoot.activeView
                const row = paneRoot.paneModel.rows.rowOf(target)
                const item = view && row >= 0 && view.itemAtIndex ? view.itemAtIndex(row) : null
                if (item)
                    fileMenu.openAt(target, item, 40, item.height)
                else
                    fileMenu.openAt(target, paneRoot, paneRoot.width / 3, paneRoot.height / 3)
            }
            event.accepted = true
            return
        }
        event.accepted = paneRoot.paneModel.key(event.key, event.modifiers, event.text)
    }

    // What the pane shows and what can be done with it, above the rows or cells and scrolled with
    // them: the folder header and the kind filter.
    component PaneHeader: Column {
        id: paneHeader
        property ActionRowModel actions
        FolderHeader { objectName: "folderHeader"; width: paneHeader.width; model: paneHeaderModel; actions: paneHeader.actions; publisher: coverPublisher }
        KindFilterRow { width: paneHeader.width; model: paneHeader.actions }
        // Its hidden texts (the chips, the note) are not laid out again at every step of the scroll.
        Component.onCompleted: ScrolledTexts.settle(paneHeader)
    }

    Component {
        id: listComponent
        ListView {
            id: list
            objectName: "fileList"
            WindowContext.tourAnchor: "browse"
            focus: true
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: paneRoot.paneModel.rows
            reuseItems: true
            // No rows kept ready beyond the view: such a row was drawn into its layer again as it came
            // into view (16,200 row pictures for 10,000 rows scrolled past; 10,400 without), and each
            // was one more node for the renderer at every frame.
            cacheBuffer: 0
            keyNavigationEnabled: false
            highlightFollowsCurrentItem: false
            // A list at its top stays there while its header changes height (the column header joins
            // it once the rows are listed): the view keeps its place, and the header's top went
            // under the toolbar by as much.
            property bool atTop: true
            onContentYChanged: {
                atTop = contentY <= originY - topMargin + 0.5
                Qt.callLater(paneRoot.reportBand)
            }
            onOriginYChanged: if (atTop) contentY = originY - topMargin
            onCountChanged: Qt.callLater(paneRoot.reportBand)
            onHeightChanged: Qt.callLater(paneRoot.reportBand)
            Keys.onPressed: (event) => paneRoot.routeKey(event)
            Keys.onShortcutOverride: (event) => paneRoot.overrideKey(event)
            onWidthChanged: paneRoot.paneModel.setListWidth(width)
            Component.onCompleted: paneRoot.paneModel.setListWidth(width)
            // A wheel's notch moves the rows a fixed distance in two frames (see WheelScroller).
            WheelScroller {
                id: listWheel
                target: list
                onGlidingChanged: if (!gliding) Qt.callLater(paneRoot.reportBand)
            }
            // A notch's first step is passed through, not stayed at: the band is told where it lands.
            readonly property bool gliding: listWheel.gliding
            Binding { target: paneRoot.paneModel; property: "scrolling"; value: listWheel.moving }
            ScrollBar.vertical: ScrollBar { active: hovered || pressed || list.moving || listWheel.moving }

            RowColumns {
                id: rowColumns
                availableWidth: list.width
                rowWidth: list.width - 28
                hidden: paneRoot.paneModel.hiddenColumns
            }

            header: Column {
                width: list.width
                PaneHeader { width: list.width; actions: paneActions }
                Item {
                    width: list.width
                    height: 30
                    visible: paneRoot.showsRows
                    ColumnHeader {
                        objectName: "columnHeader"
                        x: 14
                        width: list.width - 28
                        height: 30
                        pane: paneRoot.paneModel
                        columns: rowColumns
                    }
                }
            }
            // Tab stops at the rows once, on the current row (the one the list gives its focus),
            // after the header's sort button and chips.
            delegate: FileRow {
                activeFocusOnTab: ListView.isCurrentItem
                x: 14
                width: list.width - 28
                pane: paneRoot.paneModel
                columns: rowColumns
                contextMenu: fileMenu
                dragStarter: paneDragStarter
            }
            MouseArea {
                anchors.fill: parent
                z: -1
                onPressed: { list.forceActiveFocus(); paneRoot.paneModel.pressElsewhere() }
            }
        }
    }

    Component {
        id: gridComponent
        // The icon grid: a list of rows of cells, so that rows scrolled out are reused for the rows
        // scrolled in (a GridView makes every cell afresh). `cellAt`, `showItem` and `itemCount` speak
        // in items; `count` and `indexAt` in rows.
        ListView {
            id: grid
            objectName: "fileGrid"
            WindowContext.tourAnchor: "browse"
            focus: true
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: GridRows {
                id: gridRows
                source: paneRoot.paneModel.rows
                columns: grid.columnCount
            }
            reuseItems: true
            // No rows kept ready beyond the view, as in the list: the scene's renderer walks every
            // row made at every frame, and four rows of cells kept above and below the view were
            // half as many again as those shown.
            cacheBuffer: 0
            leftMargin: 22; rightMargin: 22; topMargin: 4; bottomMargin: 28
            // Adaptive columns: cells 156 to 210 points wide with 14 between them, 16 between rows.
            readonly property real usable: width - 44
            readonly property int columnCount: Math.max(1, Math.floor((usable + 14) / (156 + 14)))
            readonly property real cellWidth: Math.floor(usable / columnCount)
            readonly property real cellHeight: 150 + 18 + 9 + 34 + 16
            readonly property int itemCount: gridRows.itemCount
            keyNavigationEnabled: false
            highlightFollowsCurrentItem: false
            // At its top it stays there while its header changes height, as the list does.
            property bool atTop: true
            onContentYChanged: {
                atTop = contentY <= originY - topMargin + 0.5
                Qt.callLater(paneRoot.reportBand)
            }
            onOriginYChanged: if (atTop) contentY = originY - topMargin
            onCountChanged: Qt.callLater(paneRoot.reportBand)
            onHeightChanged: Qt.callLater(paneRoot.reportBand)
            onColumnCountChanged: Qt.callLater(paneRoot.reportBand)
            Keys.onPressed: (event) => paneRoot.routeKey(event)
            Keys.onShortcutOverride: (event) => paneRoot.overrideKey(event)
            // A wheel's notch moves the cells a fixed distance in two frames (see WheelScroller).
            WheelScroller {
                id: gridWheel
                target: grid
                onGlidingChanged: if (!gliding) Qt.callLater(paneRoot.reportBand)
            }
            // A notch's first step is passed through, not stayed at: the band is told where it lands.
            readonly property bool gliding: gridWheel.gliding
            Binding { target: paneRoot.paneModel; property: "scrolling"; value: gridWheel.moving }
            ScrollBar.vertical: ScrollBar { active: hovered || pressed || grid.moving || gridWheel.moving }
            // The header spans the whole width, margins included.
            header: Item {
                width: grid.width - grid.leftMargin - grid.rightMargin
                height: gridHeader.implicitHeight + 6
                PaneHeader { id: gridHeader; x: -grid.leftMargin; width: grid.width; actions: paneActions }
            }

            // The cell showing item `index`, or null when its row is not made.
            function cellAt(index) {
                if (index < 0 || index >= itemCount)
                    return null
                const row = itemAtIndex(Math.floor(index / columnCount))
                return row ? row.cellAt(index % columnCount) : null
            }
            function showItem(index) {
                positionViewAtIndex(Math.floor(index / columnCount), ListView.Contain)
            }

            delegate: Item {
                id: gridRow
                required property int index
                required property int first
                activeFocusOnTab: ListView.isCurrentItem   // Tab stops at the cells once, as at the rows
                width: grid.columnCount * grid.cellWidth
                height: grid.cellHeight
                function cellAt(column) { return cells.itemAt(column) }
                // The row, gaps, margins and scroll bar and all, repaints as one piece as it scrolls
                // (see RepaintArea).
                RepaintArea { x: -grid.leftMargin; width: grid.width; height: parent.height }
                Repeater {
                    id: cells
                    model: GridRowSlice {
                        source: paneRoot.paneModel.rows
                        first: gridRow.first
                        columns: grid.columnCount
                    }
                    delegate: GridCell {
                        row: gridRow.first + index
                        x: index * grid.cellWidth
                        width: grid.cellWidth
                        height: grid.cellHeight
                        pane: paneRoot.paneModel
                        contextMenu: fileMenu
                        dragStarter: paneDragStarter
                    }
                }
            }
            MouseArea {
                anchors.fill: parent
                z: -1
                onPressed: { grid.forceActiveFocus(); paneRoot.paneModel.pressElsewhere() }
            }
        }
    }

    Component {
        id: stateComponent
        Item {
            focus: true
            Keys.onPressed: (event) => paneRoot.routeKey(event)
            EmptyStateView {
                objectName: "stateView"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.topMargin: 30
                symbol: paneRoot.paneModel.stateSymbol
                title: paneRoot.paneModel.stateTitle
                message: paneRoot.paneModel.stateMessage
                tone: paneRoot.paneModel.stateIsError ? "error" : "neutral"
                actionLabel: paneRoot.paneModel.stateActionLabel
                onActionTriggered: paneRoot.paneModel.performStateAction()
            }
        }
    }

    Component {
        id: loadingComponent
        Item {
            Column {
                objectName: "loadingState"
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.top: parent.top
                anchors.topMargin: 100
                spacing: 12
                BusyIndicator { anchors.horizontalCenter: parent.horizontalCenter; width: 24; height: 24; running: Theme.animate && paneRoot.Window.active }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: paneRoot.paneModel.stateTitle
                    textFormat: Text.PlainText
                    font.pixelSize: Theme.fontCallout
                    color: Theme.textSecond
                }
            }
        }
    }
}
