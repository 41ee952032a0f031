import QtQuick
import Quillmoor

// Opens the collection editor for a new collection.
SidebarRow {
    id: row
    WindowContext.tourAnchor: "collections"
    hoverKey: "sidebar:create-collection"
    symbol: "plus.circle"
    title: qsTr("Create Collection")
    iconActive: hovering
    indicator: false
    titleBold: false
    titleColor: hovering ? Theme.textPrimary : Theme.secondaryText
    tooltip: qsTr("Gather files from anywhere without moving them")
}
