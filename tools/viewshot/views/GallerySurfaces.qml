import QtQuick
import Quillmoor

// The card, control and pane surfaces.
Rectangle {
    color: Theme.base
    implicitWidth: column.implicitWidth + 40
    implicitHeight: column.implicitHeight + 40

    component Label: Text {
        textFormat: Text.PlainText
        color: Theme.textPrimary
        font.pixelSize: 12
    }
    component Note: Text {
        textFormat: Text.PlainText
        color: Theme.tertiaryText
        font.pixelSize: 11
    }

    Column {
        id: column
        x: 20
        y: 20
        spacing: 22

        Row {
            spacing: 22
            Item {
                width: 220
                height: 110
                CardSurface { anchors.fill: parent; radius: 14 }
                Column {
                    x: 14; y: 12; spacing: 6
                    Label { text: "Card"; font.weight: Font.DemiBold }
                    Note { text: "raised panel, firm edge, card shadow"; width: 196; elide: Text.ElideRight }
                    Row {
                        spacing: 6
                        Symbol { name: "folder.fill"; size: 18; color: Theme.accentInk }
                        Label { text: "Projects"; anchors.verticalCenter: parent.verticalCenter }
                    }
                }
            }
            Grid {
                columns: 2
                spacing: 12
                Repeater {
                    model: [["Control", false, false, false], ["Hovered", true, false, false],
                            ["Pressed", true, true, false], ["Stroke", false, false, true]]
                    Item {
                        required property var modelData
                        width: 120
                        height: 30
                        ControlSurface {
                            anchors.fill: parent
                            radius: 9
                            hovering: modelData[1]
                            pressed: modelData[2]
                            stroke: modelData[3] ? Theme.accent : undefined
                        }
                        Row {
                            anchors.centerIn: parent
                            spacing: 6
                            Symbol { name: "magnifyingglass"; size: 14; color: Theme.secondaryText; anchors.verticalCenter: parent.verticalCenter }
                            Label { text: modelData[0]; anchors.verticalCenter: parent.verticalCenter }
                        }
                    }
                }
                Item {
                    width: 120
                    height: 30
                    ControlSurface { anchors.fill: parent; radius: -1 }
                    Label { anchors.centerIn: parent; text: "Capsule chip" }
                }
            }
        }

        Row {
            spacing: 12
            Repeater {
                model: ["sidebar", "content", "inspector"]
                Item {
                    required property string modelData
                    width: 190
                    height: 150
                    PaneCardSurface { anchors.fill: parent; radius: 14; role: modelData }
                    Item {
                        x: 0; y: 0; width: parent.width; height: 34
                        PaneChromeSurface { anchors.fill: parent; radius: 14; color: Qt.rgba(1, 1, 1, 0.03) }
                        Label { x: 14; anchors.verticalCenter: parent.verticalCenter; text: modelData; font.weight: Font.DemiBold }
                    }
                    Note { x: 14; y: 46; width: parent.width - 28; text: "pane card with its chrome edge"; elide: Text.ElideRight }
                    Rectangle {
                        x: 8; y: 70; width: parent.width - 16; height: 26; radius: 7
                        color: Theme.rowSelected
                        border.color: Theme.rowSelectedStroke
                        Label { x: 10; anchors.verticalCenter: parent.verticalCenter; text: "Selected row" }
                    }
                }
            }
        }
    }
}
