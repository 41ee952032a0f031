import QtQuick
import QtQuick.Controls
import Quillmoor

// The dashboard's table of contents: five categories with their entries, each with its symbol, title
// and headline figure. A card switched off shows "Show" instead of its figure; a card with nothing to
// show for this volume is dimmed and cannot be chosen. `chosen(id)` hands a row back to the top bar.
Rectangle {
    id: menu
    property var sections: []
    property string hovered: ""
    signal chosen(string entryId)

    objectName: "jumpMenu"
    width: 320
    height: Math.min(520, column.implicitHeight + 24)
    radius: 18
    color: Theme.floating
    border.width: 1
    border.color: Theme.firm(Theme.edgeDefault)
    clip: true
    Accessible.role: Accessible.PopupMenu
    Accessible.name: qsTr("Jump to a card")

    Flickable {
        id: scroller
        anchors.fill: parent
        anchors.margins: 12
        contentHeight: column.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        Column {
            id: column
            width: scroller.width
            spacing: 14
            Repeater {
                model: menu.sections
                delegate: Column {
                    id: block
                    required property var modelData
                    width: column.width
                    spacing: 3
                    Item {
                        width: parent.width
                        height: 18
                        Row {
                            x: 8
                            spacing: 7
                            anchors.verticalCenter: parent.verticalCenter
                            Symbol { name: block.modelData.symbol; size: 10.5; color: Theme.accentInk; width: 16 }
                            Text {
                                text: block.modelData.label.toUpperCase()
                                color: Theme.textSecond
                                font.pixelSize: Theme.fontFootnote
                                font.weight: Font.DemiBold
                                font.letterSpacing: 0.8
                            }
                        }
                        Text {
                            anchors.right: parent.right
                            anchors.rightMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            text: block.modelData.hint
                            color: Theme.textTertiary
                            font.pixelSize: Theme.fontFootnote
                            font.weight: Font.Medium
                        }
                    }
                    Repeater {
                        model: block.modelData.entries
                        delegate: Item {
                            id: line
                            required property var modelData
                            readonly property bool dim: modelData.hidden || modelData.absent
                            objectName: "jumpRow:" + modelData.id
                            width: column.width
                            height: 30
                            opacity: dim ? 0.55 : 1
                            Accessible.role: Accessible.MenuItem
                            Accessible.name: modelData.title
                            Accessible.description: modelData.figure
                            Rectangle {
                                anchors.fill: parent
                                radius: 8
                                color: Theme.withAlpha(Theme.wash, menu.hovered === line.modelData.id ? 0.08 : 0)
                            }
                            Row {
                                x: 8
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 9
                                Symbol { name: line.modelData.symbol; size: 11; color: Theme.textSecond; width: 16 }
                                Text {
                                    text: line.modelData.title
                                    color: Theme.textPrimary
                                    font.pixelSize: Theme.fontCallout
                                    font.weight: Font.Medium
                                }
                            }
                            Rectangle {
                                objectName: "showPill"
                                visible: line.modelData.hidden && !line.modelData.absent
                                anchors.right: parent.right
                                anchors.rightMargin: 8
                                anchors.verticalCenter: parent.verticalCenter
                                width: showText.implicitWidth + 16
                                height: showText.implicitHeight + 5
                                radius: height / 2
                                color: Theme.withAlpha(Theme.accent, 0.16)
                                Text {
                                    id: showText
                                    anchors.centerIn: parent
                                    text: qsTr("Show")
                                    color: Theme.accentInk
                                    font.pixelSize: Theme.fontFootnote
                                    font.weight: Font.DemiBold
                                }
                            }
                            Text {
                                visible: !(line.modelData.hidden && !line.modelData.absent)
                                anchors.right: parent.right
                                anchors.rightMargin: 8
                                anchors.verticalCenter: parent.verticalCenter
                                text: line.modelData.figure
                                textFormat: Text.PlainText
                                color: Theme.textSecond
                                font.pixelSize: Theme.fontBody
                                font.weight: Font.Medium
                            }
                            MouseArea {
                                anchors.fill: parent
                                hoverEnabled: true
                                onEntered: menu.hovered = line.modelData.id
                                onExited: if (menu.hovered === line.modelData.id) menu.hovered = ""
                                onClicked: if (!line.modelData.absent) menu.chosen(line.modelData.id)
                            }
                        }
                    }
                }
            }
        }
    }
}
