import QtQuick
import Quillmoor

// "PROJECT": the detected project folder holding the shown file, as a button that opens it in the
// main pane (a history step), with the signals it was detected from.
Column {
    id: block
    objectName: "projectBlock"
    property DetailsModel model
    property color tertiary: Theme.textTertiary
    spacing: 8

    SectionLabel { label: "Project" }
    Item {
        id: button
        objectName: "projectButton"
        width: parent.width
        height: 52
        activeFocusOnTab: true
        Accessible.role: Accessible.Button
        Accessible.name: block.model ? block.model.projectName : ""
        Keys.onReturnPressed: block.model.openProject()
        Keys.onSpacePressed: block.model.openProject()
        Rectangle {
            anchors.fill: parent
            radius: 9
            color: Theme.control
            border.width: button.activeFocus ? 2 : 0
            border.color: Theme.focusRing
        }
        Symbol {
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            name: block.model ? block.model.projectSymbol : ""
            size: 13
            weight: Font.Medium
            color: Theme.categoryColor(block.model ? block.model.projectTone : 0, Theme.colorStep)
        }
        Column {
            x: 37
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 47
            spacing: 2
            Text {
                objectName: "projectName"
                width: parent.width
                text: block.model ? block.model.projectName : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: Theme.fontCallout
                font.weight: Font.Medium
                color: Theme.textPrimary
            }
            Text {
                objectName: "projectSummary"
                width: parent.width
                text: block.model ? block.model.projectSummary : ""
                elide: Text.ElideRight
                font.pixelSize: Theme.fontFootnote
                color: block.tertiary
            }
        }
        MouseArea {
            anchors.fill: parent
            onClicked: block.model.openProject()
        }
    }
    Text {
        objectName: "projectSignals"
        visible: text.length > 0
        width: parent.width
        text: block.model ? block.model.projectSignals : ""
        textFormat: Text.PlainText
        font.pixelSize: Theme.fontFootnote
        color: block.tertiary
        wrapMode: Text.WordWrap
    }
}
