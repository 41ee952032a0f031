import QtQuick
import QtQuick.Controls.Basic
import Quillmoor

// The thin bar along the window's foot: files in the index, used and free space of the startup
// volume, what the program is busy with, the running file operation (a chip that opens the
// operations section of the control panel), the age of the last index and the privacy line.
Rectangle {
    id: bar
    objectName: "statusBar"
    property StatusBarModel model: StatusBarModel {}
    readonly property color tertiary: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5)
                                                              : Theme.textTertiary

    implicitHeight: 32
    height: 32
    color: Theme.base
    Accessible.role: Accessible.StatusBar
    Accessible.name: qsTr("Status")

    Rectangle {
        anchors.top: parent.top
        width: parent.width
        height: 1
        color: Theme.firmEdgeSubtle
    }

    component Divider: Rectangle {
        width: 1
        height: 14
        color: Theme.firmEdgeSubtle
    }
    component Stat: Row {
        property string symbol
        property string value
        property string label
        spacing: 7
        Symbol { anchors.verticalCenter: parent.verticalCenter; name: parent.symbol; size: 11; weight: Font.Medium; color: bar.tertiary }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: parent.value
            textFormat: Text.PlainText
            font.pixelSize: Theme.fontBody
            font.weight: Font.Medium
            color: Theme.textSecond
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: parent.label
            textFormat: Text.PlainText
            font.pixelSize: Theme.fontBody
            color: bar.tertiary
        }
    }

    Row {
        id: leading
        anchors.left: parent.left
        anchors.leftMargin: 18
        anchors.verticalCenter: parent.verticalCenter
        spacing: 16
        Stat { objectName: "filesStat"; symbol: "doc.on.doc"; value: bar.model.filesValue; label: bar.model.filesLabel }
        // Used and free wait for the volume's first reading.
        Divider { anchors.verticalCenter: parent.verticalCenter; visible: bar.model.usedValue.length > 0 }
        Stat { objectName: "usedStat"; visible: value.length > 0; symbol: "internaldrive"; value: bar.model.usedValue; label: qsTr("used") }
        Divider { anchors.verticalCenter: parent.verticalCenter; visible: bar.model.freeValue.length > 0 }
        Stat { objectName: "freeStat"; visible: value.length > 0; symbol: "chart.pie"; value: bar.model.freeValue; label: qsTr("free") }
    }

    Row {
        id: trailing
        anchors.right: parent.right
        anchors.rightMargin: 18
        anchors.verticalCenter: parent.verticalCenter
        spacing: 16
        clip: false

        Row {
            objectName: "activity"
            visible: bar.model.activityText.length > 0
            anchors.verticalCenter: parent.verticalCenter
            spacing: 7
            BusyIndicator {
                width: 14
                height: 12
                running: parent.visible
                anchors.verticalCenter: parent.verticalCenter
                contentItem: Item {
                    rotation: activityBeat.angle
                    TurningBeat {
                        id: activityBeat
                        period: 900
                        running: Theme.animate && bar.model.activityText.length > 0 && bar.visible && bar.Window.active
                    }
                    Repeater {
                        model: 8
                        Rectangle {
                            x: parent.width / 2 - 0.75 + Math.sin(index / 8 * 2 * Math.PI) * 4
                            y: parent.height / 2 - 0.75 - Math.cos(index / 8 * 2 * Math.PI) * 4
                            width: 1.5; height: 1.5; radius: 0.75
                            color: bar.tertiary
                            opacity: 0.3 + index / 8 * 0.7
                        }
                    }
                }
            }
            Text {
                objectName: "activityText"
                anchors.verticalCenter: parent.verticalCenter
                text: bar.model.activityText
                textFormat: Text.PlainText
                font.pixelSize: Theme.fontBody
                color: bar.tertiary
            }
        }

        Row {
            visible: bar.model.operationText.length > 0
            anchors.verticalCenter: parent.verticalCenter
            spacing: 16
            AbstractButton {
                id: chip
                objectName: "operationsChip"
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: chipRow.implicitWidth
                implicitHeight: 20
                focusPolicy: Qt.TabFocus
                hoverEnabled: true
                ToolTipSlot {
                    shown: chip.hovered
                    delay: 600
                    text: qsTr("Show the operations in the control panel")
                }
                Accessible.role: Accessible.Button
                Accessible.name: bar.model.operationText
                onClicked: bar.model.revealOperations()
                contentItem: Row {
                    id: chipRow
                    spacing: 7
                    RingArc {
                        id: ring
                        width: 14
                        height: 12
                        anchors.verticalCenter: parent.verticalCenter
                        property real fraction: Math.max(0, Math.min(1, bar.model.operationFraction))
                        radius: 4.2
                        lineWidth: 1.6
                        roundCap: false
                        trackColor: Theme.edgeStrong
                        color: Theme.accentInk
                        span: fraction
                    }
                    Text {
                        objectName: "operationText"
                        anchors.verticalCenter: parent.verticalCenter
                        text: bar.model.operationText
                        textFormat: Text.PlainText
                        font.pixelSize: Theme.fontBody
                        color: Theme.textSecond
                    }
                }
                background: Rectangle {
                    color: "transparent"
                    border.width: chip.visualFocus ? 1 : 0
                    border.color: Theme.focusRing
                    radius: 4
                }
            }
            Divider { anchors.verticalCenter: parent.verticalCenter }
        }

        Text {
            objectName: "lastIndexed"
            anchors.verticalCenter: parent.verticalCenter
            text: bar.model.lastIndexedText
            textFormat: Text.PlainText
            font.pixelSize: Theme.fontBody
            color: bar.tertiary
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Your files stay on this computer")
            textFormat: Text.PlainText
            font.pixelSize: Theme.fontBody
            color: bar.tertiary
        }
    }
}
