import QtQuick
import QtQuick.Controls
import Quillmoor

// Starts a full re-index. While any scan runs it is disabled and rings its glyph with the progress:
// an arc to the share of the stored files counted so far, or a turning arc on a first scan.
SecondaryButton {
    id: button
    property DashboardScreenModel screenModel
    property bool labels: true
    readonly property bool scanning: screenModel.isScanning

    objectName: "reindexButton"
    implicitHeight: 28
    horizontalPadding: 11
    enabled: !scanning
    Accessible.name: scanning ? qsTr("Indexing…") : qsTr("Reindex")
    PlainToolTip {
        visible: button.hovered
        delay: 700
        text: button.screenModel.reindexHelp
    }
    onClicked: screenModel.reindex()

    contentItem: Row {
        spacing: 6
        Item {
            width: 16; height: 16
            anchors.verticalCenter: parent.verticalCenter
            ProgressArc {
                anchors.fill: parent
                visible: button.scanning && button.screenModel.reindexFraction >= 0
                fraction: Math.max(0, button.screenModel.reindexFraction)
            }
            TurningArc {
                anchors.fill: parent
                visible: button.scanning && button.screenModel.reindexFraction < 0
            }
            Symbol {
                anchors.centerIn: parent
                name: "arrow.clockwise"
                size: button.scanning ? 7.5 : 10
                weight: Font.DemiBold
                color: Theme.textPrimary
            }
        }
        Text {
            visible: button.labels
            anchors.verticalCenter: parent.verticalCenter
            text: button.scanning ? qsTr("Indexing…") : qsTr("Reindex")
            color: Theme.textPrimary
            font.pixelSize: Theme.fontBody
            font.weight: Font.Medium
        }
    }
}
