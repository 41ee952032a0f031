import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Quillmoor

// The left column of the main window: the wordmark, a scrolling list (Dashboard, Favorites, Create
// Collection, the library places that can be dragged into a new order, Devices, Collections) and a
// bottom bar with the settings button. It owns the collection editor sheet and the folder chooser
// that pins a folder to the library.
Item {
    id: sidebar

    // The window's sidebar model (RootView gives it one over the program's browser and stores).
    required property SidebarModel model
    readonly property real rowHeight: 40
    readonly property real rowSpacing: 2
    // The collection being edited ("new" for a new one); empty while no editor is shown.
    property string editorTarget: ""
    signal settingsRequested()

    objectName: "sidebarView"
    Accessible.role: Accessible.Pane
    Accessible.name: qsTr("Sidebar")

    PaneCardSurface { anchors.fill: parent; radius: 14; role: "sidebar" }

    LibraryReorder {
        id: libraryReorder
        count: sidebar.model.library.length
        onReorderRequested: (from, to) => sidebar.model.reorder(from, to)
    }

    Column {
        anchors.fill: parent

        // Wordmark
        Item {
            width: parent.width
            height: 46
            Row {
                anchors.left: parent.left
                anchors.leftMargin: 14
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                BrandMark {
                    width: 26
                    height: 26
                    anchors.verticalCenter: parent.verticalCenter
                    Accessible.ignored: true
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Quillmoor")
                    textFormat: Text.PlainText
                    font.pixelSize: Theme.fontSubheadline
                    font.weight: Font.DemiBold
                    color: Theme.textPrimary
                }
            }
        }
        Rectangle { width: parent.width; height: 1; color: Theme.firmEdgeSubtle }

        Flickable {
            id: list
            objectName: "sidebarList"
            width: parent.width
            height: parent.height - 46 - 1 - 1 - bottomBar.height
            clip: true
            contentHeight: rows.implicitHeight + 20
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded; visible: false }
            // A row reached by the keys is scrolled into sight (the list's own padding around it).
            FocusFollower { flickable: list; margin: 10 }

            Column {
                id: rows
                objectName: "sidebarRows"
                x: 8
                y: 10
                width: list.width - 16
                spacing: sidebar.rowSpacing

                DashboardRow { width: rows.width; height: sidebar.rowHeight; model: sidebar.model }
                FavoritesRow { width: rows.width; height: sidebar.rowHeight; model: sidebar.model }
                CreateCollectionRow {
                    width: rows.width
                    height: sidebar.rowHeight
                    onActivated: sidebar.editorTarget = "new"
                }

                SidebarSectionHeader {
                    width: rows.width
                    topPadding: 14
                    label: "Library"
                    buttonLabel: qsTr("Pin a folder")
                    onButtonClicked: folderChooser.open()
                }
                Column {
                    width: rows.width
                    spacing: sidebar.rowSpacing
                    Repeater {
                        model: sidebar.model.library
                        PlaceRow {
                            required property var modelData
                            width: rows.width
                            height: sidebar.rowHeight
                            model: sidebar.model
                            place: modelData
                            reorder: libraryReorder
                        }
                    }
                }

                SidebarSectionHeader {
                    width: rows.width
                    visible: sidebar.model.devices.length > 0
                    height: visible ? implicitHeight : 0
                    label: "Devices"
                }
                Repeater {
                    model: sidebar.model.devices
                    DeviceRow {
                        required property var modelData
                        width: rows.width
                        height: sidebar.rowHeight
                        model: sidebar.model
                        place: modelData
                    }
                }

                SidebarSectionHeader {
                    width: rows.width
                    label: "Collections"
                    buttonLabel: qsTr("Create collection")
                    onButtonClicked: sidebar.editorTarget = "new"
                }
                Repeater {
                    model: sidebar.model.collections
                    CollectionRow {
                        required property var modelData
                        width: rows.width
                        height: sidebar.rowHeight
                        model: sidebar.model
                        collection: modelData
                        onEditRequested: (id) => sidebar.editorTarget = id
                    }
                }
                Text {
                    visible: sidebar.model.collections.length === 0
                    width: rows.width
                    leftPadding: 10
                    rightPadding: 10
                    topPadding: 6
                    bottomPadding: 6
                    text: qsTr("Drag files here to collect them")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: Theme.fontFootnote
                    color: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5) : Theme.textTertiary
                }
            }
        }

        Rectangle { width: parent.width; height: 1; color: Theme.firmEdgeSubtle }

        // The footer: the startup-disk card beside the settings button.
        Item {
            id: bottomBar
            width: parent.width
            height: Math.max(48, diskCard.implicitHeight + 20)
            StorageIndicator {
                id: diskCard
                x: 10
                y: 10
                width: parent.width - x - 8 - settingsButton.width - 10
                height: implicitHeight
            }
            AbstractButton {
                id: settingsButton
                objectName: "settingsButton"
                WindowContext.tourAnchor: "settings"
                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 10
                width: 28
                height: 28
                hoverEnabled: true
                focusPolicy: Qt.StrongFocus
                Accessible.name: qsTr("Settings")
                ToolTipSlot {
                    shown: settingsButton.hovered
                    delay: 800
                    text: qsTr("Settings — Ctrl+,")
                }
                onClicked: sidebar.settingsRequested()
                contentItem: Symbol {
                    name: "gearshape"
                    size: 13
                    weight: Font.Medium
                    color: Theme.secondaryText
                }
                background: Rectangle {
                    radius: 9
                    color: settingsButton.hovered ? Theme.controlHover : Theme.control
                    border.width: settingsButton.visualFocus ? 2 : 0
                    border.color: Theme.focusRing
                }
            }
        }
    }

    FolderDialog {
        id: folderChooser
        title: qsTr("Choose a folder to pin in your library")
        acceptLabel: qsTr("Add")
        onAccepted: sidebar.model.pinFolder(selectedFolder)
    }

    // The collection editor, one sheet per target.
    Popup {
        id: editorPopup
        parent: Overlay.overlay
        anchors.centerIn: parent
        // Sized from the sheet's own size, within the window.
        width: Math.min(implicitWidth, parent ? parent.width - 40 : implicitWidth)
        height: Math.min(implicitHeight, parent ? parent.height - 40 : implicitHeight)
        modal: true
        padding: 0
        visible: sidebar.editorTarget.length > 0
        closePolicy: Popup.NoAutoClose   // Escape reaches the editor through the window's presenter
        onClosed: sidebar.editorTarget = ""
        background: Item {}
        contentItem: Loader {
            active: editorPopup.visible
            sourceComponent: CollectionEditorSheet {
                model: CollectionEditorModel {
                    collectionId: sidebar.editorTarget === "new" ? "" : sidebar.editorTarget
                    onDone: (id) => {
                        const target = sidebar.editorTarget
                        sidebar.editorTarget = ""
                        if (target === "new")
                            sidebar.model.showCollection(id)
                        else
                            sidebar.model.reloadCollectionIfShown(id)
                    }
                    onDismissed: sidebar.editorTarget = ""
                }
                ModalPresenter { name: "shared"; presented: editorPopup.visible }
            }
        }
    }
}
