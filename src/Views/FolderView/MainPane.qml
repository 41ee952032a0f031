import QtQuick
import QtQuick.Controls.Basic
import Quillmoor

// The folder view of the main window: a strip with back, forward, enclosing folder, the folder's
// name and the list / grid switch; under it the folder's rows as a list (column header, file rows)
// or as an icon grid, or in their place the state of the folder (cannot be read, being read, empty,
// only hidden files, no matches). The pane takes dropped files into the shown folder. Everything
// lasting lives in the browser behind `paneModel`.
Item {
    id: pane
    objectName: "mainPane"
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

    FileContextMenu { id: contextMenu }

    // Drops on the pane's own space go into the shown folder.
    DropArea {
        id: paneDrop
        anchors.fill: parent
        enabled: pane.paneModel.canReceiveFiles
        onEntered: (drag) => { drag.accepted = drag.hasUrls }
        onDropped: (drop) => {
            const copy = drop.proposedAction === Qt.CopyAction
            if (pane.paneModel.drop(drop.urls, -1, copy))
                drop.accept(copy ? Qt.CopyAction : Qt.MoveAction)
        }
    }

    Column {
        anchors.fill: parent
        Item {
            id: toolbar
            width: parent.width
            height: 46
            Row {
                anchors.left: parent.left
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                CircleButton { symbol: "chevron.left"; label: qsTr("Back"); size: 28; onClicked: pane.paneModel.key(Qt.Key_Left, Qt.AltModifier, "") }
                CircleButton { symbol: "chevron.right"; label: qsTr("Forward"); size: 28; onClicked: pane.paneModel.key(Qt.Key_Right, Qt.AltModifier, "") }
                CircleButton { symbol: "arrow.up"; label: qsTr("Enclosing Folder"); size: 28; onClicked: pane.paneModel.key(Qt.Key_Up, Qt.AltModifier, "") }
                Text {
                    objectName: "folderTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    leftPadding: 6
                    width: Math.max(0, toolbar.width - 320)
                    text: pane.paneModel.location.length > 0 ? pane.paneModel.location.split("/").pop() || "/" : ""
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: Theme.textPrimary
                }
            }
            Row {
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                CategoryChip { objectName: "listChip"; label: qsTr("List"); active: pane.listMode; onClicked: pane.paneModel.viewMode = "list" }
                CategoryChip { objectName: "gridChip"; label: qsTr("Grid"); active: !pane.listMode; onClicked: pane.paneModel.viewMode = "grid" }
            }
        }
        Rectangle { width: parent.width; height: 1; color: Theme.firmEdgeSubtle }

        Item {
            id: content
            width: parent.width
            height: parent.height - toolbar.height - 1
            clip: true

            Loader {
                id: listLoader
                anchors.fill: parent
                active: pane.listMode
                sourceComponent: listComponent
            }
            Loader {
                id: gridLoader
                anchors.fill: parent
                active: !pane.listMode
                sourceComponent: gridComponent
            }
            Loader {
                anchors.fill: parent
                active: !pane.showsRows
                sourceComponent: pane.paneModel.stateKind === "loading" ? loadingComponent : stateComponent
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
        target: pane.paneModel
        function onScrollRequested(row) {
            if (pane.activeView)
                pane.activeView.positionViewAtIndex(row, pane.listMode ? ListView.Contain : GridView.Contain)
        }
    }

    function routeKey(event) {
        if (event.key === Qt.Key_Z && event.modifiers === Qt.ControlModifier) {
            event.accepted = pane.paneModel.undo()
            return
        }
        event.accepted = pane.paneModel.key(event.key, event.modifiers, event.text)
    }

    Component {
        id: listComponent
        ListView {
            id: list
            objectName: "fileList"
            focus: true
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: pane.paneModel.rows
            visible: pane.showsRows
            reuseItems: true
            cacheBuffer: 400
            keyNavigationEnabled: false
            highlightFollowsCurrentItem: false
            Keys.onPressed: (event) => pane.routeKey(event)
            onWidthChanged: pane.paneModel.setListWidth(width)
            Component.onCompleted: pane.paneModel.setListWidth(width)
            ScrollBar.vertical: ScrollBar {}

            RowColumns {
                id: columns
                availableWidth: list.width
                rowWidth: list.width - 28
                hidden: pane.paneModel.hiddenColumns
            }

            header: Item {
                width: list.width
                height: 30
                ColumnHeader {
                    objectName: "columnHeader"
                    x: 14
                    width: list.width - 28
                    height: 30
                    pane: pane.paneModel
                    columns: columns
                }
            }
            delegate: FileRow {
                x: 14
                width: list.width - 28
                pane: pane.paneModel
                columns: columns
                contextMenu: contextMenu
            }
            MouseArea {
                anchors.fill: parent
                z: -1
                onPressed: { list.forceActiveFocus(); pane.paneModel.pressElsewhere() }
            }
        }
    }

    Component {
        id: gridComponent
        GridView {
            id: grid
            objectName: "fileGrid"
            focus: true
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: pane.paneModel.rows
            visible: pane.showsRows
            reuseItems: true
            leftMargin: 22; rightMargin: 22; topMargin: 4; bottomMargin: 28
            // Adaptive columns: cells 156 to 210 points wide with 14 between them, 16 between rows.
            readonly property real usable: width - 44
            readonly property int columnCount: Math.max(1, Math.floor((usable + 14) / (156 + 14)))
            cellWidth: Math.floor(usable / columnCount)
            cellHeight: 150 + 18 + 9 + 34 + 16
            keyNavigationEnabled: false
            Keys.onPressed: (event) => pane.routeKey(event)
            ScrollBar.vertical: ScrollBar {}
            delegate: Item {
                id: slot
                required property int index
                required property var model
                width: grid.cellWidth
                height: grid.cellHeight
                GridCell {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(210, slot.width - 14)
                    height: slot.height - 16
                    index: slot.index
                    model: slot.model
                    pane: pane.paneModel
                    contextMenu: contextMenu
                }
            }
            MouseArea {
                anchors.fill: parent
                z: -1
                onPressed: { grid.forceActiveFocus(); pane.paneModel.pressElsewhere() }
            }
        }
    }

    Component {
        id: stateComponent
        Item {
            focus: true
            Keys.onPressed: (event) => pane.routeKey(event)
            EmptyStateView {
                objectName: "stateView"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.topMargin: 30
                symbol: pane.paneModel.stateSymbol
                title: pane.paneModel.stateTitle
                message: pane.paneModel.stateMessage
                tone: pane.paneModel.stateIsError ? "error" : "neutral"
                actionLabel: pane.paneModel.stateActionLabel
                onActionTriggered: pane.paneModel.performStateAction()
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
                    text: pane.paneModel.stateTitle
                    textFormat: Text.PlainText
                    font.pixelSize: 12.5
                    color: Theme.textSecond
                }
            }
        }
    }
}
