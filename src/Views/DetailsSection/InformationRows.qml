import QtQuick
import Quillmoor

// "INFORMATION": the facts of the shown file as label and value rows, in groups divided by
// hairlines. Values wrap and can be selected; Ctrl+C copies the selection.
Column {
    id: block
    objectName: "informationRows"
    property var groups: []
    property color tertiary: Theme.textTertiary

    SectionLabel { label: "Information"; bottomPadding: 8 }
    Repeater {
        model: block.groups
        Column {
            id: group
            required property var modelData
            required property int index
            width: block.width
            objectName: "detailGroup"
            Repeater {
                model: group.modelData
                Row {
                    id: row
                    required property var modelData
                    objectName: "detailRow"
                    width: group.width
                    topPadding: 4
                    bottomPadding: 4
                    spacing: 10
                    Text {
                        objectName: "detailLabel"
                        width: 96
                        text: row.modelData.label
                        font.pixelSize: Theme.fontBody
                        color: block.tertiary
                        wrapMode: Text.WordWrap
                    }
                    TextEdit {
                        objectName: "detailValue"
                        width: row.width - 106
                        text: row.modelData.value
                        textFormat: TextEdit.PlainText
                        readOnly: true
                        selectByMouse: true
                        persistentSelection: false
                        wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
                        font.pixelSize: Theme.fontBody
                        font.weight: Font.Medium
                        color: Theme.textPrimary
                        selectionColor: Theme.accentSoft
                        selectedTextColor: Theme.textPrimary
                        Accessible.role: Accessible.StaticText
                        Accessible.name: row.modelData.label + ": " + text
                    }
                }
            }
            Item {
                visible: group.index < block.groups.length - 1
                width: parent.width
                height: 15
                Rectangle { y: 7; width: parent.width; height: 1; color: Theme.firmEdgeSubtle }
            }
        }
    }
}
