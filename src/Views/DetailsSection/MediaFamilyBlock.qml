import QtQuick
import QtQuick.Controls
import Quillmoor

// "MEDIA FAMILY": the sibling files of the same piece of media (original, proxy, export, still,
// sidecar), each with its role and size; a click selects it. Below, the proxy's saving when known.
Column {
    id: block
    objectName: "mediaFamily"
    property DetailsModel model
    property color tertiary: Theme.textTertiary
    spacing: 8

    Item {
        width: parent.width
        height: inferred.height
        SectionLabel { label: "Media family"; anchors.verticalCenter: parent.verticalCenter }
        Rectangle {
            id: inferred
            anchors.right: parent.right
            width: inferredText.implicitWidth + 10
            height: inferredText.implicitHeight + 2
            radius: height / 2
            color: Theme.control
            Text { id: inferredText; anchors.centerIn: parent; text: qsTr("inferred"); font.pixelSize: Theme.fontCaption; color: block.tertiary }
        }
    }
    Column {
        width: parent.width
        Repeater {
            model: block.model ? block.model.family : []
            Item {
                id: relative
                required property var modelData
                required property int index
                objectName: "familyRow"
                width: parent.width
                height: 38
                Symbol {
                    x: 0
                    anchors.verticalCenter: parent.verticalCenter
                    width: 14
                    name: relative.modelData.symbol
                    size: 10
                    weight: Font.Medium
                    color: Theme.categoryColor(relative.modelData.tone, Theme.colorStep)
                }
                Column {
                    x: 22
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 22 - size.width - 6
                    spacing: 1
                    Text {
                        width: parent.width
                        text: relative.modelData.name
                        textFormat: Text.PlainText
                        elide: Text.ElideMiddle
                        font.pixelSize: Theme.fontBody
                        font.weight: relative.modelData.current ? Font.DemiBold : Font.Normal
                        color: relative.modelData.current ? Theme.textPrimary : Theme.textSecond
                    }
                    Text {
                        text: relative.modelData.role
                        font.pixelSize: Theme.fontCaption
                        color: Theme.categoryColor(relative.modelData.tone, Theme.colorStep)
                    }
                }
                Text {
                    id: size
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: relative.modelData.size
                    font.pixelSize: Theme.fontFootnote
                    color: block.tertiary
                }
                MouseArea {
                    id: tipOwner
                    anchors.fill: parent
                    hoverEnabled: true
                    PlainToolTip {
                        visible: tipOwner.containsMouse
                        delay: 700
                        text: relative.modelData.path
                    }
                    onClicked: block.model.pickRelative(relative.index)
                }
                Accessible.role: Accessible.Button
                Accessible.name: relative.modelData.name + ", " + relative.modelData.role
            }
        }
    }
    Text {
        objectName: "proxyNote"
        visible: text.length > 0
        width: parent.width
        text: block.model ? block.model.proxyNote : ""
        font.pixelSize: Theme.fontFootnote
        color: block.tertiary
        wrapMode: Text.WordWrap
    }
}
