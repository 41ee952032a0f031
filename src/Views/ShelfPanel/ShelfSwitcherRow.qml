import QtQuick
import QtQuick.Controls
import Quillmoor

// One shelf in the switcher: its colour dot, name and number of stored paths, with Rename and (while
// another shelf remains) Delete. A click, or Return or Space while it holds the keys, makes it the
// active shelf; Up and Down ask for the row above or below, Escape for the card to close.
Item {
    id: row
    objectName: "switcherRow"
    property string shelfId
    property string name
    property int count: 0
    property bool isActive: false
    property bool canDelete: false
    signal selected()
    signal renameRequested()
    signal deleteRequested()
    signal stepRequested(int by)
    signal closeRequested()
    readonly property bool hovering: pointer.containsMouse || renameButton.hovered || deleteButton.hovered
    readonly property color tertiary: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5)
                                                              : Theme.textTertiary

    height: 28
    Accessible.role: Accessible.Button
    Accessible.name: Counts.text(count, qsTr("%1, %n file"), qsTr("%1, %n files")).arg(name)
    Accessible.selected: isActive
    activeFocusOnTab: true
    Keys.onReturnPressed: row.selected()
    Keys.onEnterPressed: row.selected()
    Keys.onSpacePressed: row.selected()
    Keys.onUpPressed: row.stepRequested(-1)
    Keys.onDownPressed: row.stepRequested(1)
    Keys.onEscapePressed: row.closeRequested()

    Rectangle {
        anchors.fill: parent
        radius: 6
        visible: !row.isActive
        color: row.hovering ? Theme.hover : "transparent"
    }
    Rectangle {
        anchors.fill: parent
        radius: 6
        visible: row.isActive
        opacity: Theme.increasedContrast ? 0.2025 : 0.15
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Theme.accentBand.length > 0 ? Theme.accentBand[0] : Theme.accent }
            GradientStop { position: 1; color: Theme.accentBand.length > 0 ? Theme.accentBand[Theme.accentBand.length - 1] : Theme.accent }
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: 6
        color: "transparent"
        border.width: 2
        border.color: Theme.focusRing
        visible: row.activeFocus
    }
    MouseArea {
        id: pointer
        anchors.fill: parent
        hoverEnabled: true
        onClicked: row.selected()
    }
    Row {
        x: 8
        width: parent.width - 16
        height: parent.height
        spacing: 8
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 8
            height: 8
            radius: 4
            color: Theme.tint(row.name)
        }
        Text {
            objectName: "switcherName"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 8 - countText.implicitWidth - 18 - (row.canDelete ? 18 + 8 : 0) - 4 * 8 - 6
            text: row.name
            textFormat: Text.PlainText
            elide: Text.ElideMiddle
            font.pixelSize: Theme.fontBody
            font.weight: row.isActive ? Font.DemiBold : Font.Normal
            color: row.isActive ? Theme.textPrimary : Theme.textSecond
        }
        Text {
            id: countText
            anchors.verticalCenter: parent.verticalCenter
            text: row.count
            font.pixelSize: Theme.fontCaption
            color: row.tertiary
        }
        PlainSymbolButton {
            id: renameButton
            objectName: "switcherRename"
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            height: 18
            symbol: "square.and.pencil"
            glyph: 10
            weight: Font.Medium
            tint: row.hovering ? Theme.textSecond : Theme.withAlpha(row.tertiary, 0.55)
            label: qsTr("Rename Shelf")
            onClicked: row.renameRequested()
        }
        PlainSymbolButton {
            id: deleteButton
            objectName: "switcherDelete"
            visible: row.canDelete
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            height: 18
            symbol: "trash"
            glyph: 10
            weight: Font.Medium
            tint: row.hovering ? Theme.textSecond : Theme.withAlpha(row.tertiary, 0.55)
            label: qsTr("Delete Shelf")
            onClicked: row.deleteRequested()
        }
    }
}
