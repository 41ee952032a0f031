import QtQuick
import Quillmoor

// The copy-queue block's caption with its "Clear Queue" button (no confirmation).
Item {
    id: header
    signal clearRequested()
    readonly property color tertiary: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5) : Theme.textTertiary
    implicitHeight: Math.max(caption.implicitHeight, clear.implicitHeight)
    height: implicitHeight
    SectionLabel {
        id: caption
        anchors.verticalCenter: parent.verticalCenter
        label: "Copy Queue"
    }
    PlainTextButton {
        id: clear
        objectName: "clearQueue"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: qsTr("Clear Queue")
        pointSize: 11
        color: header.tertiary
        onClicked: header.clearRequested()
    }
}
