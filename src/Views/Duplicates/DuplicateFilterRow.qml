import QtQuick
import QtQuick.Controls.Basic as Basic
import Quillmoor

// The chips that filter the review by kind ("All" and one per kind with groups, by count then label)
// and "Select Duplicates", which marks every copy but the keeper in the groups shown. In a narrow pane
// the chips wrap onto more lines beside the button rather than run under it.
Item {
    id: filterRow
    property DuplicateReviewScreen screen
    objectName: "duplicatesFilterRow"
    implicitHeight: Math.max(26, chips.implicitHeight)

    Flow {
        id: chips
        objectName: "duplicatesChips"
        anchors { left: parent.left; right: tipOwner.left; rightMargin: 12; verticalCenter: parent.verticalCenter }
        spacing: 6
        Repeater {
            model: filterRow.screen ? filterRow.screen.chips : []
            delegate: Basic.AbstractButton {
                id: chip
                required property var modelData
                objectName: "duplicatesChip"
                height: 24
                width: chipRow.implicitWidth + 18
                checkable: false
                Accessible.role: Accessible.Button
                Accessible.name: modelData.label
                Accessible.selected: modelData.selected
                onClicked: filterRow.screen.chooseChip(modelData.kind)
                FocusRing { spread: 2; radius: 14 }
                PlainToolTip {
                    visible: chip.hovered
                    delay: 600
                    text: chip.modelData.help
                }
                background: Rectangle {
                    radius: 12
                    color: chip.modelData.selected ? Theme.withAlpha(Theme.accentInk, Theme.increasedContrast ? 0.2025 : 0.15) : Theme.control
                    border.width: 1
                    border.color: chip.modelData.selected ? Theme.withAlpha(Theme.accentInk, Theme.increasedContrast ? 0.455 : 0.26) : Theme.firmEdgeDefault
                }
                contentItem: Item {
                    Row {
                        id: chipRow
                        anchors.centerIn: parent
                        spacing: 5
                        Rectangle {
                            visible: chip.modelData.kind >= 0
                            anchors.verticalCenter: parent.verticalCenter
                            width: 6; height: 6; radius: 3
                            color: chip.modelData.color ?? "transparent"
                        }
                        Text {
                            text: chip.modelData.label
                            textFormat: Text.PlainText
                            color: chip.modelData.selected ? Theme.textPrimary : Theme.textSecond
                            font.pixelSize: Theme.fontBody
                            font.weight: chip.modelData.selected ? Font.DemiBold : Font.Medium
                        }
                        Text {
                            text: chip.modelData.count
                            textFormat: Text.PlainText
                            color: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5) : Theme.textTertiary
                            font.pixelSize: Theme.fontFootnote
                            font.weight: Font.Medium
                        }
                    }
                }
            }
        }
    }
    SecondaryButton {
        id: tipOwner
        objectName: "duplicatesSelectAll"
        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
        text: qsTr("Select Duplicates")
        PlainToolTip {
            visible: tipOwner.hovered
            delay: 600
            text: qsTr("Mark every copy but one in each of the groups shown")
        }
        onClicked: filterRow.screen.selectDuplicates()
    }
}
