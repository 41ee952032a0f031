import QtQuick
import QtQuick.Controls.Basic
import Quillmoor

// Play, Shuffle and the sort and visibility menu under the folder header's stat line. Play and
// Shuffle show only where the shown rows hold something to play: disabled, the accent capsule still
// read as a button that does something. Given a width too short for the three (the header beside
// its cover in a narrow pane), the sort menu's button goes to a second line rather than out of the
// pane. The buttons are all 30 points high.
Flow {
    id: row
    objectName: "actionRow"
    property ActionRowModel model: ActionRowModel {}
    spacing: 8

    PrimaryButton {
        objectName: "playButton"
        implicitHeight: 30
        horizontalPadding: 14
        visible: row.model.canPlay
        enabled: row.model.canPlay
        text: qsTr("Play")
        Accessible.name: qsTr("Play")
        onClicked: row.model.play()
        contentItem: Item {
            implicitWidth: playLabel.implicitWidth
            implicitHeight: playLabel.implicitHeight
            Row {
                id: playLabel
                anchors.centerIn: parent
                spacing: 6
                Symbol { anchors.verticalCenter: parent.verticalCenter; name: "play.fill"; size: 11; weight: Font.Bold; color: Theme.onAccent }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Play")
                    textFormat: Text.PlainText
                    font.pixelSize: Theme.fontCallout
                    font.weight: Font.DemiBold
                    color: Theme.onAccent
                }
            }
        }
    }
    SecondaryIconButton {
        objectName: "shuffleButton"
        visible: row.model.canPlay
        enabled: row.model.canPlay
        symbol: "shuffle"
        active: row.model.shuffle
        label: qsTr("Shuffle")
        Accessible.checkable: true
        Accessible.checked: row.model.shuffle
        onClicked: row.model.toggleShuffle()
    }
    AbstractButton {
        id: sortButton
        objectName: "sortMenuButton"
        height: 30
        leftPadding: 12
        rightPadding: 12
        focusPolicy: Qt.StrongFocus
        hoverEnabled: true
        Accessible.role: Accessible.ButtonMenu
        Accessible.name: qsTr("Sort by %1").arg(row.model.sortLabel)
        onClicked: openSortMenu()
        background: Rectangle {
            radius: height / 2
            color: sortButton.hovered ? Theme.controlHover : Theme.control
            border.width: sortButton.visualFocus ? 2 : 1
            border.color: sortButton.visualFocus ? Theme.focusRing : Theme.firmEdgeDefault
        }
        contentItem: Row {
            spacing: 5
            Symbol {
                anchors.verticalCenter: parent.verticalCenter
                name: row.model.ascending ? "arrow.up" : "arrow.down"
                size: 9.5
                weight: Font.DemiBold
                color: Theme.textSecond
            }
            Text {
                objectName: "sortLabel"
                anchors.verticalCenter: parent.verticalCenter
                text: row.model.sortLabel
                textFormat: Text.PlainText
                font.pixelSize: Theme.fontBody
                font.weight: Font.Medium
                color: Theme.textSecond
            }
        }
        // The menu is made on the first click.
        property Menu sortMenu: null
        function openSortMenu() {
            if (!sortMenu)
                sortMenu = sortMenuComponent.createObject(sortButton)
            sortMenu.open()
        }
        Component {
            id: sortMenuComponent
            Menu {
                y: sortButton.height + 4
                MenuItem { text: qsTr("Sort by"); enabled: false }
                Repeater {
                    model: row.model.sortFields
                    MenuItem {
                        required property var modelData
                        text: modelData.label
                        checkable: true
                        checked: row.model.sortField === modelData.raw
                        onTriggered: row.model.setSortField(modelData.raw)
                    }
                }
                MenuSeparator {}
                MenuItem {
                    text: qsTr("Ascending")
                    checkable: true
                    checked: row.model.ascending
                    onTriggered: row.model.ascending = !row.model.ascending
                }
                MenuSeparator {}
                MenuItem {
                    text: qsTr("Show hidden files")
                    checkable: true
                    checked: row.model.showHidden
                    onTriggered: row.model.showHidden = !row.model.showHidden
                }
            }
        }
    }
}
