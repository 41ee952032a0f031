import QtQuick
import QtQuick.Controls.Basic
import Quillmoor

// The startup-disk card of the sidebar's foot: the volume's name and share in use, a meter of the
// used space by kind, used and free bytes, and the scan count while the index walks. A click shows
// the storage dashboard; while it is shown the card is drawn in the accent.
AbstractButton {
    id: card
    objectName: "storageIndicator"
    property StorageIndicatorModel model: StorageIndicatorModel {}
    readonly property bool inStorage: model.showStorage
    readonly property color tertiary: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5)
                                                              : Theme.textTertiary

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    implicitWidth: 200
    implicitHeight: stack.implicitHeight + 20
    Accessible.role: Accessible.Button
    Accessible.name: qsTr("Show the storage overview")
    ToolTipSlot {
        shown: card.hovered
        delay: 600
        text: qsTr("Show the storage overview")
    }
    onClicked: model.showDashboard()

    background: Rectangle {
        radius: 12
        color: card.inStorage ? Theme.accentSoft : card.hovered ? Theme.controlHover : Theme.control
        border.width: 1
        border.color: card.inStorage ? Theme.withAlpha(Theme.accentInk, 0.5) : Theme.firmEdgeDefault
        Behavior on color { enabled: Theme.animate; ColorAnimation { duration: Theme.motionHover } }
        Rectangle {
            anchors.fill: parent
            anchors.margins: -2
            radius: 14
            color: "transparent"
            border.width: card.visualFocus ? 2 : 0
            border.color: Theme.focusRing
        }
    }

    contentItem: Item {}

    Column {
        id: stack
        x: 10
        y: 10
        width: card.width - 20
        spacing: 8

        Row {
            width: parent.width
            spacing: 6
            Symbol {
                id: driveSymbol
                anchors.verticalCenter: parent.verticalCenter
                name: "internaldrive.fill"
                size: 11
                weight: Font.Medium
                color: card.inStorage ? Theme.accentInk : Theme.textSecond
            }
            Text {
                objectName: "volumeName"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - driveSymbol.width - percent.implicitWidth - 12
                text: card.model.volumeName
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: Theme.fontBody
                font.weight: Font.Medium
                color: card.inStorage ? Theme.accentInk : Theme.textPrimary
            }
            Text {
                id: percent
                objectName: "percent"
                anchors.verticalCenter: parent.verticalCenter
                text: card.model.percentText
                textFormat: Text.PlainText
                font.pixelSize: Theme.fontFootnote
                font.weight: Font.Medium
                color: Theme.textSecond
            }
        }

        // The meter: a capsule track, the used share filled by one block per kind segment.
        Item {
            id: meter
            objectName: "meter"
            width: parent.width
            height: 6
            Accessible.role: Accessible.ProgressBar
            Accessible.name: qsTr("Storage used")
            Accessible.description: card.model.percentText
            readonly property real filled: width * Math.max(0, Math.min(1, card.model.fraction))
            Rectangle {
                anchors.fill: parent
                radius: 3
                color: Theme.withAlpha(Theme.textPrimary, 0.1)
            }
            Item {
                width: meter.filled
                height: parent.height
                clip: true
                Rectangle {
                    // The rounded ends of the fill come from a capsule mask of the track's shape.
                    width: meter.width
                    height: parent.height
                    radius: 3
                    color: "transparent"
                    clip: true
                    // Used space the index does not cover (system files, other volumes' roots)
                    // in a quiet tone, so the bar still reads as full as the percent says.
                    Rectangle {
                        objectName: "meterRemainder"
                        visible: card.model.segments.length > 0
                        width: meter.filled
                        height: 6
                        color: Theme.withAlpha(Theme.textPrimary, 0.24)
                    }
                    Row {
                        objectName: "meterSegments"
                        visible: card.model.segments.length > 0
                        Repeater {
                            model: card.model.segments
                            Rectangle {
                                width: meter.filled * modelData.fraction
                                height: 6
                                color: Theme.categoryColor(modelData.hex, Theme.colorStep)
                            }
                        }
                    }
                    Rectangle {
                        visible: card.model.segments.length === 0
                        width: meter.filled
                        height: 6
                        radius: 3
                        gradient: Gradient {
                            orientation: Gradient.Horizontal
                            GradientStop { position: 0; color: Theme.accentStops.length > 0 ? Theme.accentStops[0] : Theme.accent }
                            GradientStop { position: 1; color: Theme.accentStops.length > 0 ? Theme.accentStops[Theme.accentStops.length - 1] : Theme.accent }
                        }
                    }
                }
            }
        }

        Row {
            objectName: "figures"
            visible: card.model.usedText.length > 0
            width: parent.width
            spacing: 4
            Text { id: usedBytes; text: card.model.usedText; textFormat: Text.PlainText; font.pixelSize: Theme.fontFootnote; color: Theme.textSecond }
            Text { id: usedWord; text: qsTr("used"); textFormat: Text.PlainText; font.pixelSize: Theme.fontFootnote; color: card.tertiary }
            Item { width: Math.max(0, parent.width - usedBytes.implicitWidth - usedWord.implicitWidth - freeBytes.implicitWidth - freeWord.implicitWidth - 16); height: 1 }
            Text { id: freeBytes; text: card.model.freeText; textFormat: Text.PlainText; font.pixelSize: Theme.fontFootnote; color: Theme.textSecond }
            Text { id: freeWord; text: qsTr("free"); textFormat: Text.PlainText; font.pixelSize: Theme.fontFootnote; color: card.tertiary }
        }

        Row {
            objectName: "scanRow"
            visible: card.model.scanText.length > 0
            spacing: 6
            Rectangle {
                width: 8; height: 8; radius: 4
                anchors.verticalCenter: parent.verticalCenter
                color: Theme.accentInk
                // Fades to 0.3 and back once every 1.2 s, stepped with the other busy marks.
                opacity: 0.3 + 0.7 * Math.abs(2 * pulse.angle / 360 - 1)
                TurningBeat {
                    id: pulse
                    period: 1200
                    running: Theme.animate && card.model.scanText.length > 0 && card.visible && card.Window.active
                }
            }
            Text {
                objectName: "scanText"
                text: card.model.scanText
                textFormat: Text.PlainText
                font.pixelSize: Theme.fontFootnote
                color: card.tertiary
            }
        }
    }
}
