import QtQuick
import Quillmoor

// The shelf editor twice: naming a new shelf, and renaming the active one.
Rectangle {
    color: Theme.base
    property var empty
    property var targeted
    property var highlighted
    property var switcher
    property var noFolder
    Component.onCompleted: {
        empty.openEditor("create")
        switcher.openEditor(switcher.activeId)
    }
    Row {
        x: 20
        y: 20
        spacing: 20
        ShelfEditorSheet { id: creating; width: 400; model: empty }
        ShelfEditorSheet { width: 400; model: switcher }
    }
}
