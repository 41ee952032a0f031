import QtQuick
import QtQuick.Window

// Keeps the item with the keyboard focus in sight inside `flickable`: when the keys move the
// window's focus to an item within the flickable's content (Tab, the arrows), the content scrolls the
// least that shows the item with `margin` points around it, along each axis the content overflows,
// below the `topInset` points of the view that a bar drawn over it covers. An item taller than the view shows its top. A control focused by
// a click (no `visualFocus`) leaves the page where the person put it. Main thread; without a
// flickable, or for focus outside it, it does nothing.
Item {
    id: follower
    property Flickable flickable
    property real margin: 10
    property real topInset: 0
    visible: false

    Connections {
        target: follower.Window.window
        function onActiveFocusItemChanged() { follower.follow(follower.Window.activeFocusItem) }
    }

    function follow(item) {
        if (!flickable || !item || item.visualFocus === false)
            return
        let inside = false
        for (let p = item.parent; p && !inside; p = p.parent)
            inside = p === flickable.contentItem
        if (!inside)
            return
        const at = item.mapToItem(flickable.contentItem, 0, 0)
        if (flickable.contentHeight > flickable.height) {
            const shownTop = flickable.contentY + topInset + margin
            const shownBottom = flickable.contentY + flickable.height - margin
            let y = flickable.contentY
            if (at.y < shownTop || item.height > shownBottom - shownTop)
                y = at.y - topInset - margin
            else if (at.y + item.height > shownBottom)
                y = at.y + item.height + margin - flickable.height
            const least = flickable.originY - flickable.topMargin
            const most = Math.max(least, flickable.originY + flickable.contentHeight + flickable.bottomMargin - flickable.height)
            flickable.contentY = Math.max(least, Math.min(y, most))
        }
        // Sideways the same, for a row of chips that scrolls.
        if (flickable.contentWidth > flickable.width) {
            let x = flickable.contentX
            if (at.x < flickable.contentX + margin || item.width > flickable.width - 2 * margin)
                x = at.x - margin
            else if (at.x + item.width > flickable.contentX + flickable.width - margin)
                x = at.x + item.width + margin - flickable.width
            const least = flickable.originX - flickable.leftMargin
            const most = Math.max(least, flickable.originX + flickable.contentWidth + flickable.rightMargin - flickable.width)
            flickable.contentX = Math.max(least, Math.min(x, most))
        }
    }
}
