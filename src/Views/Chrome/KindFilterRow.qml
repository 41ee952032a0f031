import QtQuick
import Quillmoor

// The row under the folder header: a chip per kind ("All" first; a click on the active kind turns
// the filter off), a hairline, then four quick sorts. Scrolls sideways when the pane is narrow, and
// to the chip the keys reach.
Flickable {
    id: row
    objectName: "kindFilterRow"
    property ActionRowModel model: ActionRowModel {}
    implicitHeight: chips.implicitHeight + 14
    contentWidth: chips.implicitWidth + 44
    contentHeight: height
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    // Where the chips are, for the tour's filter stop.
    TourChipsReport { parent: row }
    // A chip reached by Tab past the pane's edge slides into sight.
    FocusFollower { flickable: row; margin: 22 }

    // A soft edge on the side where more chips wait, so a cut chip reads as "scroll for more".
    Rectangle {
        objectName: "moreChips"
        parent: row
        anchors.right: parent.right
        width: 36
        height: parent.height
        z: 1
        visible: row.contentX + row.width < row.contentWidth - 1
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Theme.withAlpha(Theme.panel, 0) }
            GradientStop { position: 1; color: Theme.panel }
        }
    }

    Row {
        id: chips
        x: 22
        spacing: 6
        Repeater {
            model: row.model.kindChips
            CategoryChip {
                required property var modelData
                required property int index
                objectName: "kindChip_" + modelData.label
                label: modelData.label
                active: modelData.active
                onClicked: row.model.chooseKind(index)
            }
        }
        Item {
            width: 7
            height: 26
            Rectangle { anchors.centerIn: parent; width: 1; height: 16; color: Theme.firmEdgeSubtle }
        }
        Repeater {
            model: row.model.quickChips
            CategoryChip {
                required property var modelData
                required property int index
                objectName: "quickChip_" + index
                label: modelData.label
                active: modelData.active
                onClicked: row.model.chooseQuickSort(index)
            }
        }
    }
}
