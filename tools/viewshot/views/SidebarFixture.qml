import QtQuick
import Quillmoor

// The sidebar on the window backdrop, with the pointer shown resting on the pinned place.
Item {
    id: root
    property QtObject model

    Rectangle { anchors.fill: parent; color: Theme.base }
    SidebarView {
        id: view
        anchors.fill: parent
        anchors.margins: 10
        model: root.model
    }

    function find(item, name) {
        if (item.objectName === name)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = find(item.children[i], name)
            if (found)
                return found
        }
        return null
    }
    Timer {
        interval: 50
        running: true
        onTriggered: {
            for (const place of root.model.library)
                if (place.isPinned) {
                    const row = root.find(view, "place:" + place.id)
                    if (row)
                        row.hovering = true
                }
        }
    }
}
