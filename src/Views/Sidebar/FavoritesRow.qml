import QtQuick
import Quillmoor

// Switches the main pane to the favourites; shows how many there are when counts are on.
SidebarRow {
    id: row
    required property SidebarModel model
    WindowContext.tourAnchor: "favorites"
    hoverKey: "sidebar:favorites"
    symbol: "heart.fill"
    title: qsTr("Favorites")
    active: model.isFavoritesView
    indicator: false
    onActivated: model.showFavorites()
    trailing: SidebarCount {
        height: row.height
        visible: row.model.favoritesCount > 0 && row.model.showCounts
        count: row.model.favoritesCount
    }
}
