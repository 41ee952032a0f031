import QtQuick
import QtQuick.Controls
import Quillmoor

// One mounted device: opens its root, shows "<free> free of <total>" under the name, and an eject
// button while the pointer is over the row.
SidebarRow {
    id: row
    required property SidebarModel model
    required property var place

    hoverKey: "device:" + place.id
    symbol: place.symbol
    title: place.name
    subtitle: place.free
    active: model.activeDeviceId === place.id
    tooltip: place.url

    onActivated: model.open(place.url)
    onHoverEntered: model.prewarm(place.url)
    onHoverExited: model.cancelPrewarm()
    onContextMenuRequested: (x, y) => openMenu(x, y)

    trailing: AbstractButton {
        id: tipOwner
        width: 22
        height: 22
        y: (row.height - height) / 2
        opacity: row.hovering || activeFocus ? 1 : 0
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        Accessible.name: qsTr("Eject")
        ToolTipSlot {
            shown: tipOwner.hovered
            delay: 800
            text: qsTr("Eject")
        }
        onClicked: row.model.eject(row.place.id)
        contentItem: Symbol {
            name: "eject.fill"
            size: 10
            weight: Font.DemiBold
            color: Theme.secondaryText
        }
        background: Item {}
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
            FileMenuEntry { text: qsTr("Open"); onTriggered: row.model.open(row.place.url) }
            FileMenuEntry { text: qsTr("Show in File Manager"); onTriggered: row.model.showInFileManager(row.place.url) }
            FileMenuSeparator {}
            FileMenuEntry { text: qsTr("Eject"); onTriggered: row.model.eject(row.place.id) }
        }
    }
}
