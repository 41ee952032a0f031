import QtQuick
import QtQuick.Controls
import Quillmoor

// The selected volume: its name, how many of its files are indexed and a bar of how full it is. A
// click opens the known volumes (mounted first; an unplugged one " — Not connected" and not choosable
// unless it is the selected one); choosing one makes it the dashboard's volume.
Item {
    id: pill
    property DashboardScreenModel screenModel
    objectName: "diskPill"
    implicitWidth: face.implicitWidth + 20
    implicitHeight: 40
    Accessible.role: Accessible.ButtonMenu
    Accessible.name: screenModel.diskName

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: Theme.withAlpha(Theme.wash, area.containsMouse ? 0.08 : 0.05)
        border.width: 1
        border.color: Theme.withAlpha(Theme.wash, 0.07)
    }
    Row {
        id: face
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 9
        Rectangle {
            width: 26; height: 22; radius: 7
            anchors.verticalCenter: parent.verticalCenter
            color: Theme.withAlpha(Theme.wash, 0.1)
            Symbol {
                anchors.centerIn: parent
                name: pill.screenModel.diskIsBoot ? "internaldrive" : "externaldrive"
                size: 11
                color: Theme.withAlpha(Theme.textPrimary, 0.85)
            }
        }
        Column {
            id: texts
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                text: pill.screenModel.diskName
                textFormat: Text.PlainText
                color: Theme.textPrimary
                font.pixelSize: Theme.fontBody
                font.weight: Font.DemiBold
            }
            Text {
                objectName: "diskFiles"
                text: pill.screenModel.diskFilesText
                color: Theme.textTertiary
                font.pixelSize: Theme.fontCaption
            }
            Item {
                width: Math.max(texts.width, 60); height: 3
                Rectangle { anchors.fill: parent; radius: 1.5; color: Theme.withAlpha(Theme.wash, 0.1) }
                Rectangle {
                    height: 3; radius: 1.5
                    width: Math.max(pill.screenModel.diskUsed * parent.width, 3)
                    color: Theme.accentInk
                }
            }
        }
        Symbol {
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron.up.chevron.down"
            size: 8
            color: Theme.textTertiary
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: menu.popup(0, pill.height + 4)
    }
    PlainToolTip {
        visible: area.containsMouse && !menu.visible
        delay: 700
        text: pill.screenModel.diskHelp
    }

    Menu {
        id: menu
        objectName: "diskMenu"
        Instantiator {
            model: pill.screenModel.volumeChoices
            delegate: MenuItem {
                required property var modelData
                objectName: "volume:" + modelData.id
                text: modelData.title
                checkable: true
                checked: modelData.checked
                enabled: modelData.enabled
                onTriggered: pill.screenModel.selectVolume(modelData.id)
            }
            onObjectAdded: (index, object) => menu.insertItem(index, object)
            onObjectRemoved: (index, object) => menu.removeItem(object)
        }
    }
}
