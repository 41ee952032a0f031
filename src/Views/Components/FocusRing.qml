import QtQuick
import Quillmoor

// The keyboard focus ring: a 2-point outline in the focus colour around its parent (or `target`),
// `spread` points outside its edges, shown while the target has the focus from the keyboard (a
// control's `visualFocus`: a click that focuses a button shows none; a plain item's active focus).
// Draws nothing else and takes no input. Main thread.
Rectangle {
    property Item target: parent
    property real spread: 0
    anchors.fill: target
    anchors.margins: -spread
    color: "transparent"
    border.width: 2
    border.color: Theme.focusRing
    visible: !target ? false : target.visualFocus !== undefined ? target.visualFocus : target.activeFocus
}
