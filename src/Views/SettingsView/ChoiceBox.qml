import QtQuick
import QtQuick.Controls.Basic
import Quillmoor

// The settings window's one pop-up picker: a dark button with the chosen entry and a chevron, and a
// dark list of `model` entries ({ label } each, or { separator: true } for a rule between them) that
// opens under it. The list is at least 180 points wide and at most 360 tall, and it stays inside the
// window: a picker near the right edge opens its list leftward, one near the bottom opens it upward or
// shortens it. What a pick means is the using picker's (SettingChoiceMenu, SettingChoice, the
// notification thresholds).
ComboBox {
    id: box
    implicitWidth: 120
    implicitHeight: 26
    font.pixelSize: Theme.fontBody
    textRole: "label"
    valueRole: "value"
    leftPadding: 10
    rightPadding: 22
    delegate: ItemDelegate {
        id: entryRow
        required property var modelData
        required property int index
        width: box.popup.width - 2
        enabled: !modelData.separator
        height: modelData.separator ? 9 : implicitHeight
        highlighted: box.highlightedIndex === index
        contentItem: Text {
            visible: !entryRow.modelData.separator
            text: entryRow.modelData.label || ""
            font: box.font
            color: Theme.textPrimary
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
            textFormat: Text.PlainText
        }
        background: Rectangle {
            color: entryRow.highlighted && !entryRow.modelData.separator ? Theme.withAlpha(Theme.accentInk, 0.3) : "transparent"
            Rectangle {
                visible: entryRow.modelData.separator === true
                anchors.verticalCenter: parent.verticalCenter
                x: 6
                width: parent.width - 12
                height: 1
                color: Theme.firm(Theme.edgeSubtle, Theme.increasedContrast)
            }
        }
    }
    popup: Popup {
        objectName: "choiceList"
        y: box.height + 2
        width: Math.max(box.width, 180)
        // Inside the window, 8 points from its edges: moved left or up, or shortened, to fit.
        margins: 8
        implicitHeight: Math.min(contentItem.implicitHeight + 2, 360)
        padding: 1
        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: box.popup.visible ? box.delegateModel : null
            currentIndex: box.highlightedIndex
            boundsBehavior: Flickable.StopAtBounds
            ScrollIndicator.vertical: ScrollIndicator { }
        }
        background: Rectangle {
            objectName: "choiceListBackground"
            radius: 6
            color: Theme.panelRaised
            border.width: 1
            border.color: Theme.firmEdgeDefault
        }
    }
    contentItem: Text {
        text: box.displayText
        font: box.font
        color: box.enabled ? Theme.textPrimary : Theme.textDisabled
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        textFormat: Text.PlainText
    }
    indicator: Text {
        x: box.width - width - 8
        anchors.verticalCenter: parent.verticalCenter
        text: "\u25BE"
        color: box.enabled ? Theme.textSecond : Theme.textDisabled
        font.pixelSize: Theme.fontBody
    }
    background: Rectangle {
        radius: 6
        color: box.pressed ? Theme.pressed : box.hovered ? Theme.controlHover : Theme.control
        border.width: box.visualFocus ? 2 : 1
        border.color: box.visualFocus ? Theme.focusRing : Theme.firmEdgeDefault
    }
}
