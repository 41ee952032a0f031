import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Quillmoor

// One collection: shows its members on a click, takes files dropped on it (a highlight while a
// drag with files is over it), and a menu to choose or remove its cover, edit or delete it.
SidebarRow {
    id: row
    required property SidebarModel model
    required property var collection
    property bool targeted: false
    signal editRequested(string id)

    hoverKey: "collection:" + collection.id
    title: collection.name
    active: model.activeCollection === collection.id
    emphasised: targeted
    tooltip: collection.tooltip
    onActivated: model.showCollection(collection.id)
    onContextMenuRequested: (x, y) => openMenu(x, y)

    leading: Item {
        anchors.fill: parent
        // The picture the collection store decoded; never loaded here by file address.
        PictureItem {
            id: cover
            anchors.centerIn: parent
            width: 22
            height: 22
            visible: row.collection.hasCover && row.collection.hasPicture
            image: row.model.coverPicture(row.collection.id)
            fill: true
        }
        Symbol {
            anchors.centerIn: parent
            visible: !cover.visible
            name: row.collection.symbol
            size: 13
            weight: Font.Medium
            color: row.active || row.targeted ? Theme.accentInk : Theme.secondaryText
        }
    }
    trailing: SidebarCount {
        height: row.height
        visible: row.model.showCounts
        count: row.collection.count
    }

    DropArea {
        anchors.fill: parent
        keys: ["text/uri-list"]
        onEntered: (drag) => { row.targeted = drag.hasUrls }
        onExited: row.targeted = false
        onDropped: (drop) => {
            row.targeted = false
            row.model.dropOnCollection(row.collection.id, drop.urls)
            drop.accept(Qt.LinkAction)
        }
    }

    // The cover's file chooser, made when first asked for.
    property FileDialog coverChooser: null
    function chooseCover() {
        if (!coverChooser)
            coverChooser = coverChooserComponent.createObject(row)
        coverChooser.open()
    }
    Component {
        id: coverChooserComponent
        FileDialog {
            title: qsTr("Pick an image to use as this collection’s cover.")
            acceptLabel: qsTr("Choose Cover")
            nameFilters: CoverPictureFilters.filters
            onAccepted: row.model.setCover(row.collection.id, selectedFile)
        }
    }
    // The menu is made on the first right press: most rows never show one.
    property FileMenuPanel menu: null
    function openMenu(x, y) {
        if (!menu)
            menu = menuComponent.createObject(row)
        menu.popup(row, x, y)
    }
    Component {
        id: menuComponent
        FileMenuPanel {
            FileMenuEntry { text: qsTr("Choose Cover…"); onTriggered: row.chooseCover() }
            FileMenuEntry {
                visible: row.collection.hasCover
                height: visible ? implicitHeight : 0
                text: qsTr("Remove Cover")
                onTriggered: row.model.removeCover(row.collection.id)
            }
            FileMenuSeparator {}
            FileMenuEntry { text: qsTr("Edit…"); onTriggered: row.editRequested(row.collection.id) }
            FileMenuSeparator {}
            FileMenuEntry {
                text: qsTr("Delete Collection")
                destructive: true
                onTriggered: row.model.deleteCollection(row.collection.id)
            }
        }
    }
}
