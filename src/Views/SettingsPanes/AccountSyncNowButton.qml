import QtQuick
import Quillmoor

// "Sync Now": asks the sync for a run; while one runs it shows "Syncing…" with a spinner and cannot
// be pressed. Its state is the pane's model of the sync.
AccountOutlineButton {
    id: button
    required property AccountPaneModel model

    objectName: "accountSyncNow"
    text: model.syncing ? qsTr("Syncing…") : qsTr("Sync Now")
    enabled: model.canSyncNow
    onClicked: model.syncNow()

    Row {
        spacing: 6
        Item {
            width: 12
            height: 12
            anchors.verticalCenter: parent.verticalCenter
            AccountSpinner {
                anchors.fill: parent
                visible: button.model.syncing
                running: button.model.syncing
                color: Theme.textPrimary
            }
            Symbol {
                anchors.centerIn: parent
                visible: !button.model.syncing
                name: "arrow.triangle.2.circlepath"
                size: 11
                color: Theme.textPrimary
            }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: button.text
            textFormat: Text.PlainText
            font.pixelSize: Theme.fontBody
            font.weight: Theme.weightMedium
            color: Theme.textPrimary
        }
    }
}
