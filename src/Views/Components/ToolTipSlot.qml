import QtQuick
import Quillmoor

// The program's tooltip (PlainToolTip), made the first time it is to show: until then only this
// slot stands over its parent, an empty item. Once made it is kept, so it fades in and out as a
// PlainToolTip declared in place does. Use it where that tooltip would stand, `shown` taking the
// place of its `visible`: `ToolTipSlot { shown: hover.hovered; text: path }`. It is an item, so not
// a child of a positioner (a Row or Column would give it a place). Main thread; it cannot fail.
Loader {
    id: slot
    property bool shown: false
    property string text
    property int delay: 600

    anchors.fill: parent
    active: shown || item !== null
    sourceComponent: PlainToolTip {
        visible: slot.shown
        text: slot.text
        delay: slot.delay
    }
}
