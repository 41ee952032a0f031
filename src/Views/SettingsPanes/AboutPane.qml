import QtQuick
import Quillmoor

// The About pane. For now its Support group: the support page and the support address (copied on a
// click). The version, updates, diagnostics and reset groups come with the About pane's own work.
Column {
    id: pane
    objectName: "aboutPane"
    spacing: Theme.spaceXXL

    SettingsGroup {
        title: qsTr("Support")
        SettingRow {
            title: qsTr("Contact support")
            detail: qsTr("Questions, problems or ideas: we read every message.")
            SettingsButton {
                objectName: "contactSupport"
                text: qsTr("Open Support Page…")
                Accessible.name: qsTr("Contact support")
                onClicked: SupportLinks.openContactPage()
            }
        }
        SettingRow {
            title: qsTr("Email address")
            detail: qsTr("Click to copy it.")
            CopyAddressPill { }
        }
    }
}
