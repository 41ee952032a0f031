import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmoor

// One arrangement of the top bar's controls: back, jump, search (when `search`), range, the layout
// buttons, reindex, Find duplicates, the disk pill (when `disk`) and the control-panel toggle; the
// buttons show their texts when `labels`; the range shows unless the bar puts it below (`rangeShown`).
RowLayout {
    id: row
    property DashboardScreenModel screenModel
    property bool search: true
    property bool labels: true
    property bool disk: true
    property bool rangeShown: true
    readonly property alias jumpButton: jump
    signal jumpClicked()
    signal searchClicked()

    spacing: 8

    CircleButton {
        objectName: "dashboardBack"
        symbol: "chevron.left"
        size: 28
        glyph: 12
        tint: Theme.textPrimary
        label: qsTr("Back")
        onClicked: row.screenModel.back()
    }
    SecondaryButton {
        id: jump
        objectName: "jumpButton"
        implicitHeight: 28
        horizontalPadding: 11
        Accessible.name: qsTr("Jump to a card")
        PlainToolTip {
            visible: jump.hovered
            delay: 700
            text: qsTr("Jump to a card")
        }
        onClicked: row.jumpClicked()
        contentItem: Row {
            spacing: 5
            Symbol { name: "square.grid.2x2"; size: 10; weight: Font.DemiBold; anchors.verticalCenter: parent.verticalCenter }
            Text {
                visible: row.labels
                text: qsTr("Jump to card")
                color: Theme.textPrimary
                font.pixelSize: Theme.fontBody
                font.weight: Font.Medium
                anchors.verticalCenter: parent.verticalCenter
            }
            Symbol { name: "chevron.down"; size: 8; weight: Font.Bold; color: Theme.textTertiary; anchors.verticalCenter: parent.verticalCenter }
        }
    }
    Rectangle {
        objectName: "dashboardSearch"
        visible: row.search
        Layout.preferredWidth: 300
        Layout.minimumWidth: 250
        Layout.maximumWidth: 340
        implicitWidth: 250
        implicitHeight: 30
        radius: 15
        color: Theme.withAlpha(Theme.wash, 0.05)
        border.width: 1
        border.color: Theme.withAlpha(Theme.wash, 0.07)
        Accessible.role: Accessible.Button
        Accessible.name: qsTr("Search files, folders, commands")
        Row {
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            Symbol { name: "magnifyingglass"; size: 12; color: Theme.textTertiary; anchors.verticalCenter: parent.verticalCenter }
            Text {
                text: qsTr("Search files, folders, commands")
                color: Theme.textTertiary
                font.pixelSize: Theme.fontCallout
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        Rectangle {
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            width: hint.implicitWidth + 14
            height: hint.implicitHeight + 6
            radius: height / 2
            color: Theme.withAlpha(Theme.wash, 0.08)
            Text { id: hint; anchors.centerIn: parent; text: qsTr("Ctrl K"); color: Theme.textSecond; font.pixelSize: Theme.fontFootnote; font.weight: Font.Medium }
        }
        TapHandler { onTapped: row.searchClicked() }
    }
    Item { Layout.fillWidth: true; Layout.minimumWidth: 4; implicitWidth: 4 }
    RangePicker {
        visible: row.rangeShown
        range: row.screenModel.range
        onPicked: days => row.screenModel.range = days
    }
    SecondaryButton {
        id: tipOwner
        objectName: "editLayoutButton"
        visible: !DashboardEdit.isEditing
        implicitHeight: 28
        horizontalPadding: 11
        Accessible.name: qsTr("Edit layout")
        PlainToolTip {
            visible: tipOwner.hovered
            delay: 700
            text: qsTr("Edit layout")
        }
        onClicked: DashboardEdit.isEditing = true
        contentItem: Row {
            spacing: 5
            Symbol { name: "rectangle.3.group"; size: 10; weight: Font.DemiBold; anchors.verticalCenter: parent.verticalCenter }
            Text { visible: row.labels; text: qsTr("Edit layout"); color: Theme.textPrimary; font.pixelSize: Theme.fontBody; font.weight: Font.Medium; anchors.verticalCenter: parent.verticalCenter }
        }
    }
    SecondaryButton {
        id: tipOwner2
        objectName: "resetLayoutButton"
        visible: DashboardEdit.isEditing
        implicitHeight: 28
        horizontalPadding: 11
        Accessible.name: qsTr("Reset layout")
        PlainToolTip {
            visible: tipOwner2.hovered
            delay: 700
            text: qsTr("Reset layout")
        }
        onClicked: row.screenModel.resetLayout()
        contentItem: Row {
            spacing: 5
            Symbol { name: "arrow.uturn.backward"; size: 10; weight: Font.DemiBold; anchors.verticalCenter: parent.verticalCenter }
            Text { visible: row.labels; text: qsTr("Reset layout"); color: Theme.textPrimary; font.pixelSize: Theme.fontBody; font.weight: Font.Medium; anchors.verticalCenter: parent.verticalCenter }
        }
    }
    PrimaryButton {
        objectName: "doneButton"
        visible: DashboardEdit.isEditing
        implicitHeight: 28
        horizontalPadding: 11
        text: qsTr("Done")
        Accessible.name: qsTr("Done")
        onClicked: DashboardEdit.isEditing = false
    }
    ReindexButton {
        screenModel: row.screenModel
        labels: row.labels
    }
    PrimaryButton {
        id: findDuplicates
        objectName: "findDuplicatesButton"
        implicitHeight: 28
        horizontalPadding: row.labels ? 12 : 9
        enabled: !row.screenModel.duplicatesBusy
        text: qsTr("Find duplicates")
        Accessible.name: qsTr("Find duplicates")
        PlainToolTip {
            visible: findDuplicates.hovered
            delay: 700
            text: qsTr("Find duplicates")
        }
        onClicked: row.screenModel.findDuplicates()
        // The symbol always, the text only with labels (a bare text face drew an empty circle).
        contentItem: Row {
            spacing: 5
            Symbol { name: "square.on.square"; size: 10; weight: Font.DemiBold; color: Theme.accentContrast; anchors.verticalCenter: parent.verticalCenter }
            Text {
                visible: row.labels
                text: findDuplicates.text
                color: Theme.accentContrast
                font.pixelSize: Theme.fontBody
                font.weight: Font.DemiBold
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
    DiskPill {
        visible: row.disk
        screenModel: row.screenModel
    }
    CircleButton {
        objectName: "dashboardPanelToggle"
        symbol: "sidebar.trailing"
        size: 28
        glyph: 12
        tint: ControlPanel.isOpen ? Theme.accentInk : Theme.textSecond
        label: qsTr("Control Panel")
        onClicked: ControlPanel.toggleOpen()
    }
}
