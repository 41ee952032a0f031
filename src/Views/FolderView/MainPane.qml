import QtQuick
import QtQuick.Controls.Basic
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

    FileContextMenu { id: fileMenu }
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
        PaneToolbar { id: toolbar; width: parent.width }
        Rectangle { width: parent.width; height: 1; color: Theme.firmEdgeSubtle }
        // What the pane shows and what can be done with it, above the rows or cells.
        FolderHeader { id: folderHeader; width: parent.width; actions: paneActions }
        KindFilterRow { id: kindFilters; width: parent.width; model: paneActions }

        Item {
            id: content
            width: parent.width
            height: parent.height - toolbar.height - 1 - folderHeader.height - kindFilters.height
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
            Loader {
                anchors.fill: parent
                active: !paneRoot.showsRows
                sourceComponent: paneRoot.paneModel.stateKind === "loading" ? loadingComponent : stateComponent
            }
        }
    }

    // The drop outline: the pane's edge, lit while files hover it.
    SurfaceShape {
        anchors.fill: parent
        radius: 14
        color: "transparent"
        borderWidth: paneDrop.containsDrag ? 2 : 1
        borderColor: paneDrop.containsDrag ? Theme.withAlpha(Theme.accentInk, 0.65) : Theme.firmEdgeStrong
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
    onActiveViewChanged: Qt.callLater(paneRoot.reportBand)
    onShowsRowsChanged: Qt.callLater(paneRoot.reportBand)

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

    Component {
        id: listComponent
        ListView {
            id: list
            objectName: "fileList"
            focus: true
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: paneRoot.paneModel.rows
            visible: paneRoot.showsRows
            reuseItems: true
            cacheBuffer: 400
            keyNavigationEnabled: false
            highlightFollowsCurrentItem: false
            onContentYChanged: Qt.callLater(paneRoot.reportBand)
            onCountChanged: Qt.callLater(paneRoot.reportBand)
            onHeightChanged: Qt.callLater(paneRoot.reportBand)
            Keys.onPressed: (event) => paneRoot.routeKey(event)
            onWidthChanged: paneRoot.paneModel.setListWidth(width)
            Component.onCompleted: paneRoot.paneModel.setListWidth(width)
            ScrollBar.vertical: ScrollBar {}

            RowColumns {
                id: rowColumns
                availableWidth: list.width
                rowWidth: list.width - 28
                hidden: paneRoot.paneModel.hiddenColumns
            }

            header: Item {
                width: list.width
                height: 30
                ColumnHeader {
                    objectName: "columnHeader"
                    x: 14
                    width: list.width - 28
                    height: 30
                    pane: paneRoot.paneModel
                    columns: rowColumns
                }
            }
            delegate: FileRow {
                x: 14
                width: list.width - 28
                pane: paneRoot.paneModel
                columns: rowColumns
                contextMenu: fileMenu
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
            focus: true
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: GridRows {
                id: gridRows
                source: paneRoot.paneModel.rows
                columns: grid.columnCount
            }
            visible: paneRoot.showsRows
            reuseItems: true
            cacheBuffer: 400
            leftMargin: 22; rightMargin: 22; topMargin: 4; bottomMargin: 28
            // Adaptive columns: cells 156 to 210 points wide with 14 between them, 16 between rows.
            readonly property real usable: width - 44
            readonly property int columnCount: Math.max(1, Math.floor((usable + 14) / (156 + 14)))
            readonly property real cellWidth: Math.floor(usable / columnCount)
            readonly property real cellHeight: 150 + 18 + 9 + 34 + 16
            readonly property int itemCount: gridRows.itemCount
            keyNavigationEnabled: false
            highlightFollowsCurrentItem: false
            onContentYChanged: Qt.callLater(paneRoot.reportBand)
            onCountChanged: Qt.callLater(paneRoot.reportBand)
            onHeightChanged: Qt.callLater(paneRoot.reportBand)
            onColumnCountChanged: Qt.callLater(paneRoot.reportBand)
            Keys.onPressed: (event) => paneRoot.routeKey(event)
            ScrollBar.vertical: ScrollBar {}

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

            delegate: Row {
                id: gridRow
                required property int index
                required property int first
                width: grid.columnCount * grid.cellWidth
                height: grid.cellHeight
                function cellAt(column) { return cells.itemAt(column) }
                Repeater {
                    id: cells
                    model: GridRowSlice {
                        source: paneRoot.paneModel.rows
                        first: gridRow.first
                        columns: grid.columnCount
                    }
                    delegate: GridCell {
                        row: gridRow.first + index
                        width: grid.cellWidth
                        height: grid.cellHeight
                        pane: paneRoot.paneModel
                        contextMenu: fileMenu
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
                BusyIndicator { anchors.horizontalCenter: parent.horizontalCenter; width: 24; height: 24; running: Theme.animate }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: paneRoot.paneModel.stateTitle
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    color: Theme.textSecond
                }
            }
        }
    }
}
