import QtQuick
import QtQuick.Controls
import Quillmoor

// A section header of the sidebar: its caption and, for Library and Collections, a plus button
// (11 points, semibold, secondary text, 22 x 22 hit square).
Item {
    id: header
    property string label
    property string buttonLabel        // empty: no button
    property real topPadding: 16
    signal buttonClicked()

    implicitHeight: topPadding + 22 + 2

    SectionLabel {
        x: 10
        y: header.topPadding + (22 - height) / 2
        label: header.label
    }
    AbstractButton {
        id: tipOwner
        visible: header.buttonLabel.length > 0
        x: header.width - 10 - width
        y: header.topPadding
        width: 22
        height: 22
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        Accessible.name: header.buttonLabel
        ToolTipSlot {
            shown: tipOwner.hovered
            delay: 800
            text: header.buttonLabel
        }
        onClicked: header.buttonClicked()
        contentItem: Symbol {
            name: "plus"
            size: 11
            weight: Font.DemiBold
            color: parent.hovered ? Theme.textPrimary : Theme.secondaryText
        }
        background: Rectangle {
            radius: 6
            color: "transparent"
            border.width: parent.visualFocus ? 2 : 0
            border.color: Theme.focusRing
        }
    }
}
