import QtQuick
import QtQuick.Controls
import Quillmoor

// The "Worth a look" card: one pressable plate per health reading (its count, label, bytes and how
// the figure was obtained) in the tile kit's plate grid. A plate opens its list in the file-list
// sheet over the window; the Trash plate shows the Trash in the browser; a plate that could not be
// read explains which folders and how to let the index in. A plate without a reading, or one that
// counted nothing, cannot be pressed.
AdaptiveTile {
    id: card
    property string open: ""       // the list shown in the sheet ("health.huge"), or none
    property int hovered: -1
    readonly property string key: "health"

    title: healthModel.title
    subtitle: healthModel.subtitle

    FileHealthCardModel {
        id: healthModel
        variant: card.variant
    }

    backdrop: Component {
        Item { CardAtmosphere { anchors.fill: parent; layers: 2; strength: 1.0 } }
    }
    figure: Component {
        ElementFigure {
            visible: card.variant === "small" && healthModel.plates.length > 0
            value: healthModel.plates.length > 0 ? healthModel.plates[0].value : ""
            caption: healthModel.plates.length > 0 ? healthModel.plates[0].label : ""
            variant: "small"
            confidence: healthModel.plates.length > 0 ? healthModel.plates[0].confidence : ""
        }
    }
    mini: Component {
        Text {
            visible: text.length > 0
            text: healthModel.mini
            textFormat: Text.PlainText
            color: Theme.textSecond
            font.pixelSize: Theme.fontFootnote
            wrapMode: Text.Wrap
            maximumLineCount: 2
        }
    }
    main: Component {
        Item {
            id: mainArea
            EmptyLine {
                id: quietLine
                visible: healthModel.quiet
                width: parent.width
                height: visible ? 20 : 0
                text: healthModel.quietLine
            }
            TilePlateGrid {
                objectName: "healthPlates"
                y: quietLine.visible ? 28 : 0
                width: mainArea.width
                height: Math.max(0, mainArea.height - y)
                count: healthModel.offered
                minWidth: 118
                minHeight: 96
                maxHeight: 260
                spacing: 10
                aspect: 1.35
                plate: Component {
                    HealthPlate {
                        readonly property var cell: parent
                        plate: healthModel.plates[cell.index] || ({})
                        position: cell.index
                        flags: healthModel.flags(cell.height)
                        dimmed: healthModel.quiet
                        lit: card.hovered === cell.index && plate.lights === true
                        opened: card.open.length > 0 && card.open === "health." + plate.target
                        onEntered: card.hovered = cell.index
                        onExited: if (card.hovered === cell.index) card.hovered = -1
                        onPressed: {
                            const answer = healthModel.press(cell.index)
                            if (answer.startsWith("list:"))
                                card.open = answer.slice(5)
                            else if (answer === "access")
                                accessPopup.open()
                        }
                    }
                }
            }
        }
    }

    // The open plate's list, over the whole window.
    Popup {
        id: sheetPopup
        objectName: "healthSheet"
        // Takes the keys while open, so that Escape closes it (not what lies under it).
        focus: true
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        padding: 0
        visible: card.open.length > 0
        onClosed: card.open = ""
        background: Item {}
        contentItem: Loader {
            focus: true
            active: card.open.length > 0
            sourceComponent: FileListSheet { objectName: "fileListSheet"; listId: card.open; focus: true; onClose: card.open = "" }
        }
    }
    Popup {
        id: accessPopup
        focus: true
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: 380
        padding: 16
        background: Rectangle { radius: 14; color: Theme.panel; border.width: 1; border.color: Theme.edgeDefault }
        contentItem: Column {
            spacing: 12
            Text { text: qsTr("Folders that could not be read"); color: Theme.textPrimary; font.pixelSize: Theme.fontHeadline; font.weight: Font.DemiBold }
            Text { width: 348; text: healthModel.accessHelp(); textFormat: Text.PlainText; wrapMode: Text.Wrap; color: Theme.textSecond; font.pixelSize: Theme.fontBody }
            PrimaryButton { text: qsTr("Done"); onClicked: accessPopup.close() }
        }
    }
}
