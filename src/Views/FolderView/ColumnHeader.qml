import QtQuick
import Quillmoor

// The row of column titles above the file rows: one title per present slot, in the rows' own
// slots (the shared RowColumns), the sorted column marked with a chevron; a click sorts through the
// pane model (the active title flips the direction; name and kind start ascending, the rest
// descending). Scrolls with the rows.
Item {
    id: header
    required property var pane      // MainPaneModel
    required property var columns   // RowColumns

    implicitHeight: 30
    readonly property color tertiary: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5) : Theme.textTertiary

    function fieldOf(slot) {
        switch (slot) {
        case "name": return "name"
        case "kind": return "kind"
        case "size": return "size"
        case "added": return "dateAdded"
        case "modified": return "modified"
        case "bpm": return "bpm"
        }
        return ""
    }
    function labelOf(field) {
        switch (field) {
        case "name": return qsTr("Name")
        case "kind": return qsTr("Kind")
        case "size": return qsTr("Size")
        case "dateAdded": return qsTr("Date Added")
        case "modified": return qsTr("Modified")
        case "bpm": return qsTr("BPM")
        }
        return ""
    }

    Rectangle { anchors.fill: parent; color: Theme.panel; opacity: 0.97 }
    Rectangle {
        anchors.left: parent.left; anchors.right: parent.right; anchors.bottom: parent.bottom
        height: 1
        color: Theme.firmEdgeSubtle
    }

    Repeater {
        model: header.columns.slots
        // A slot's title that names no column (the "#", clock and heart slots) is an empty Text,
        // which would follow the view's every scroll step (see ScrolledTexts) and be laid out again.
        onItemAdded: (index, item) => ScrolledTexts.settle(item)
        delegate: Item {
            id: slotItem
            required property var modelData
            readonly property string slotName: modelData.name
            readonly property string field: header.fieldOf(slotName)
            readonly property bool active: field.length > 0 && header.pane.sortField === field
            x: modelData.x
            width: modelData.width
            height: header.height
            readonly property int alignment: modelData.alignment

            // "#", the clock and the heart: marks that sort nothing.
            Text {
                anchors.centerIn: parent
                visible: slotItem.slotName === "leading"
                text: "#"
                textFormat: Text.PlainText
                font.pixelSize: Theme.fontFootnote; font.weight: Font.DemiBold; font.letterSpacing: 0.5
                color: header.tertiary
            }
            Symbol {
                anchors.verticalCenter: parent.verticalCenter
                anchors.right: parent.right
                visible: slotItem.slotName === "duration"
                name: "clock"; size: 10.5; weight: Font.DemiBold
                color: header.tertiary
            }
            Symbol {
                anchors.centerIn: parent
                visible: slotItem.slotName === "heart"
                name: "heart"; size: 9.5; weight: Font.DemiBold
                color: header.tertiary
            }

            Row {
                id: title
                visible: slotItem.field.length > 0
                spacing: 3
                anchors.verticalCenter: parent.verticalCenter
                x: (slotItem.alignment & Qt.AlignRight) ? slotItem.width - width : 0
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: header.labelOf(slotItem.field)
                    textFormat: Text.PlainText
                    font.pixelSize: Theme.fontFootnote; font.weight: Font.DemiBold; font.letterSpacing: 0.5
                    color: slotItem.active ? Theme.textPrimary
                         : titleArea.containsMouse ? (Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textSecond, 0.45) : Theme.textSecond)
                         : header.tertiary
                    Behavior on color { enabled: Theme.animate; ColorAnimation { duration: Theme.motionHover } }
                }
                Symbol {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: slotItem.active
                    name: header.pane.ascending ? "chevron.up" : "chevron.down"
                    size: 8; weight: Font.Bold
                    color: Theme.accentInk
                }
            }
            MouseArea {
                id: titleArea
                objectName: "title_" + slotItem.field
                anchors.fill: title
                visible: slotItem.field.length > 0
                hoverEnabled: true
                onClicked: header.pane.clickTitle(slotItem.field)
                Accessible.role: Accessible.ColumnHeader
                Accessible.name: header.labelOf(slotItem.field)
                Accessible.onPressAction: header.pane.clickTitle(slotItem.field)
            }
        }
    }
}
