import QtQuick
import QtQuick.Controls
import Quillmoor

// The popover of one kind's largest files, attached to the breakdown list: it stands at the list's
// leading edge, vertically centred on it, with its arrow on its trailing side at the height of the row
// it was opened from. Where the window leaves too little room there it stands at the trailing edge
// (arrow on its leading side), and where neither side has room it is kept inside the window over the
// list, without an arrow. It opens when `kind` is set and shows the new kind's list when `kind`
// changes while open; Escape, a press outside or the list's own close button close it, and
// `dismissed` tells the card (which clears `kind` and gives the keyboard back to the row).
// Main thread; the list itself is FileListSheet's.
Popup {
    id: popover
    property Item anchor: null
    property Item row: null
    property string kind: ""
    signal dismissed()

    objectName: "breakdownPopover"
    readonly property real arrow: 8
    readonly property real gap: 8
    // The window's width and where the list stands in it, read when the popover opens.
    property real windowWidth: 0
    property real anchorX: 0
    readonly property string side: {
        const needed = width + arrow + gap
        if (anchorX >= needed)
            return "leading"
        if (windowWidth - anchorX - (anchor ? anchor.width : 0) >= needed)
            return "trailing"
        return "over"
    }
    parent: anchor
    x: side === "leading" ? -width - arrow
       : side === "trailing" ? (anchor ? anchor.width : 0) + arrow
       : (anchor ? (anchor.width - width) / 2 : 0)
    y: anchor ? (anchor.height - height) / 2 : 0
    margins: gap
    padding: 0
    modal: false
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onAboutToShow: {
        if (!anchor || !anchor.Window.window)
            return
        windowWidth = anchor.Window.width
        anchorX = anchor.mapToItem(null, 0, 0).x
    }
    onKindChanged: kind.length > 0 ? open() : close()
    onClosed: dismissed()

    // Where the arrow points: the middle of the pressed row, kept within the popover's rounded sides.
    readonly property real arrowY: {
        if (!row || row.parent !== anchor)
            return height / 2
        return Math.max(20, Math.min(height - 20, row.y + row.height / 2 - y))
    }

    background: Item {
        Rectangle {
            objectName: "breakdownPopoverArrow"
            visible: popover.side !== "over"
            x: popover.side === "leading" ? parent.width - width / 2 - 1 : -width / 2 + 1
            y: popover.arrowY - height / 2
            width: popover.arrow * 2 * 0.7071
            height: width
            rotation: 45
            color: Theme.panel
            border.width: 1
            border.color: Theme.edgeDefault
        }
    }
    contentItem: Loader {
        focus: true
        active: popover.kind.length > 0
        sourceComponent: FileListSheet {
            objectName: "fileListSheet"
            listId: "kind." + popover.kind
            focus: true
            onClose: popover.close()
        }
    }
}
