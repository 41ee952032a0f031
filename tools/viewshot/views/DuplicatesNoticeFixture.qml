import QtQuick
import Quillmoor

// The duplicates pane with its notice's detail lines folded out, as after "Show details".
Rectangle {
    id: root
    property DuplicateReviewScreen given: null
    color: Theme.base
    DuplicatesPane { id: pane; anchors.fill: parent; anchors.margins: 12; given: root.given }
    function unfold(item) {
        if (item.objectName === "duplicatesNotice") {
            item.showingDetail = true
            return true
        }
        for (let i = 0; i < item.children.length; ++i) {
            if (unfold(item.children[i]))
                return true
        }
        return false
    }
    Component.onCompleted: unfold(pane)
}
