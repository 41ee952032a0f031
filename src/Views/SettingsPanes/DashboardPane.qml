import QtQuick
import Quillmoor

// The Dashboard pane of the settings window: the range the dashboard opens on, and which cards it
// shows at all (one switch per card: the switched-on cards in their stored order, then the others in
// the fixed order), with a button that switches every card on in the fixed order. Where a card sits
// and how large it is stay the dashboard's own layout editing. Every control writes the shared
// settings; the open dashboard follows them at once.
Column {
    id: pane
    objectName: "dashboardPane"
    spacing: Theme.spaceXXL

    DashboardPaneModel { id: paneModel }

    readonly property color secondInk: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textSecond, 0.45) : Theme.textSecond
    readonly property color quietInk: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5) : Theme.textTertiary

    SettingsGroup {
        title: qsTr("Default range")
        footnote: qsTr("The range the dashboard opens on. Changing it in the dashboard itself also updates this.")
        SettingRow {
            id: rangeRow
            entry: "range"
            SettingChoice {
                objectName: "picker_dashboardRange"
                title: rangeRow.title
                options: paneModel.ranges
                chosen: paneModel.rangeIndex
                onPicked: (value) => paneModel.setRange(value)
            }
        }
    }

    SettingsGroup {
        objectName: "dashboardCards"
        entry: "cards"
        Repeater {
            model: paneModel.cards
            delegate: Column {
                id: cardRow
                required property var modelData
                required property int index
                objectName: "card_" + modelData.raw
                width: parent ? parent.width : 0
                spacing: Theme.spaceL
                Row {
                    width: parent.width
                    spacing: 10
                    FlagSwitch {
                        objectName: "cardSwitch_" + cardRow.modelData.raw
                        title: cardRow.modelData.label
                        detail: cardRow.modelData.detail
                        isOn: cardRow.modelData.on
                        onFlipped: (value) => paneModel.setCard(cardRow.modelData.raw, value)
                    }
                    Column {
                        width: parent.width - 44 - 8
                        spacing: 1
                        Text {
                            objectName: "cardLabel"
                            width: parent.width
                            text: cardRow.modelData.label
                            textFormat: Text.PlainText
                            font.pixelSize: Theme.fontCallout
                            font.weight: Theme.weightMedium
                            color: cardRow.modelData.on ? Theme.textPrimary : pane.quietInk
                        }
                        Text {
                            width: parent.width
                            text: cardRow.modelData.detail
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.pixelSize: Theme.fontFootnote
                            color: pane.secondInk
                        }
                        Text {
                            objectName: "cardNote"
                            visible: cardRow.modelData.note.length > 0
                            width: parent.width
                            text: cardRow.modelData.note
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.pixelSize: Theme.fontFootnote
                            color: pane.quietInk
                        }
                    }
                }
                Rectangle {
                    width: parent.width
                    height: 1
                    color: Theme.firm(Theme.edgeSubtle, Theme.increasedContrast)
                }
            }
        }
        SettingsButton {
            objectName: "showEveryCard"
            text: qsTr("Show every card in the default order")
            onClicked: paneModel.showEveryCard()
        }
    }
}
