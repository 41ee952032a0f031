import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmoor

// The disk hero: the selected volume's name, its used and free space, the meter of kinds, and the two
// actions (Reindex, or the scan's count while the index scans; Find duplicates).
DashboardTile {
    id: card
    property DashboardScreenModel screenModel
    property StorageChartsModel charts
    title: screenModel.diskName.length > 0 ? screenModel.diskName : qsTr("Your disk")
    symbol: screenModel.diskIsBoot ? "internaldrive" : "externaldrive"
    objectName: "diskTile"
    tone: "promo"

    Text {
        x: 20; y: 40
        width: card.width - 40
        text: card.charts.usedText.length > 0
              ? qsTr("%1 used · %2 free").arg(card.charts.usedText).arg(card.charts.freeText)
              : qsTr("Reading the disk…")
        color: Theme.textPrimary
        wrapMode: Text.WordWrap
        font.pixelSize: 20
        font.weight: Font.DemiBold
    }
    StorageMeter {
        objectName: "storageMeter"
        x: 20; y: 100
        width: card.width - 40
        height: 14
        fraction: card.charts.fraction
        segments: card.charts.segments
        total: card.charts.total
        showsReadout: true
    }
    RowLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 20
        spacing: 10
        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: 36
            visible: card.screenModel.isScanning
            Row {
                anchors.centerIn: parent
                spacing: 7
                TurningArc { width: 12; height: 12; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    objectName: "heroScanCount"
                    text: card.screenModel.scanCountText
                    color: Theme.textSecond
                    font.pixelSize: 11
                }
            }
        }
        SecondaryButton {
            objectName: "heroReindex"
            visible: !card.screenModel.isScanning
            Layout.fillWidth: true
            implicitHeight: 36
            text: qsTr("Reindex")
            onClicked: card.screenModel.reindex()
        }
        PrimaryButton {
            objectName: "heroFindDuplicates"
            Layout.fillWidth: true
            implicitHeight: 36
            enabled: !card.screenModel.duplicatesBusy
            text: card.screenModel.duplicatesBusy ? qsTr("Comparing…") : qsTr("Find duplicates")
            ToolTip.visible: hovered
            ToolTip.delay: 700
            ToolTip.text: card.screenModel.duplicatesBusy ? qsTr("A scan is running. Go to it.")
                                                          : qsTr("Compare indexed files byte for byte. Nothing is ever removed for you.")
            onClicked: card.screenModel.findDuplicates()
        }
    }
}
