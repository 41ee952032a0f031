import QtQuick
import QtQuick.Controls.Basic
import Quillmoor

// The large block at the top of the folder content: the cover (the folder's symbol), an upper-case
// kicker with the project chip, the title sized by its length (a collection's title renames it on a
// click), the collection's note, the stat line and the action row.
Item {
    id: header
    objectName: "folderHeader"
    property FolderHeaderModel model: FolderHeaderModel {}
    property ActionRowModel actions: ActionRowModel {}
    property color tint: Theme.accent

    implicitHeight: Math.max(cover.height, details.implicitHeight) + 36
    implicitWidth: 600

    Rectangle {
        id: cover
        objectName: "headerCover"
        x: 22
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 18
        width: 132
        height: 132
        radius: 22
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.withAlpha(header.tint, 0.42) }
            GradientStop { position: 1; color: Theme.withAlpha(header.tint, 0.16) }
        }
        border.width: 1
        border.color: Theme.firmEdgeSubtle
        Symbol {
            anchors.centerIn: parent
            name: header.model.symbol
            size: 54
            weight: Font.Medium
            color: Theme.textPrimary
            opacity: 0.9
        }
    }

    Column {
        id: details
        anchors.left: cover.right
        anchors.leftMargin: 20
        anchors.right: parent.right
        anchors.rightMargin: 22
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 18
        spacing: 8

        Row {
            spacing: 8
            Text {
                objectName: "kicker"
                anchors.verticalCenter: parent.verticalCenter
                text: header.model.kicker
                textFormat: Text.PlainText
                font.pixelSize: Theme.fontFootnote
                font.weight: Font.DemiBold
                font.letterSpacing: 0.9
                color: Theme.textSecond
            }
            AbstractButton {
                id: projectChip
                objectName: "projectChip"
                visible: header.model.projectChip.name !== undefined
                anchors.verticalCenter: parent.verticalCenter
                readonly property var chip: header.model.projectChip
                readonly property color tone: visible ? Theme.categoryColor(chip.hex, Theme.colorStep) : "transparent"
                leftPadding: 7; rightPadding: 7; topPadding: 2; bottomPadding: 2
                focusPolicy: Qt.TabFocus
                hoverEnabled: true
                Accessible.role: Accessible.Button
                Accessible.name: visible ? chip.name : ""
                PlainToolTip {
                    visible: projectChip.hovered
                    delay: 600
                    text: projectChip.visible ? projectChip.chip.help : ""
                }
                onClicked: header.model.openProject()
                background: Rectangle {
                    radius: height / 2
                    color: projectChip.visible ? Theme.categorySoft(projectChip.chip.hex, Theme.colorStep) : "transparent"
                }
                contentItem: Row {
                    spacing: 5
                    Symbol { anchors.verticalCenter: parent.verticalCenter; name: projectChip.visible ? projectChip.chip.symbol : ""; size: 9; weight: Font.DemiBold; color: projectChip.tone }
                    Text { anchors.verticalCenter: parent.verticalCenter; text: projectChip.visible ? projectChip.chip.name : ""; textFormat: Text.PlainText; font.pixelSize: Theme.fontCaption; font.weight: Font.DemiBold; color: projectChip.tone }
                }
            }
        }

        // The title; a collection's title asks for a new name on a click (the pencil shows on hover).
        Item {
            id: titleBox
            width: parent.width
            height: title.height
            readonly property bool renamable: header.model.isCollection
            Text {
                id: title
                objectName: "title"
                // The natural width at the full size: the text's own implicit width follows the fitted
                // size, which follows the width (a binding loop at some window widths).
                width: Math.min(Math.ceil(titleNatural.advanceWidth), titleBox.width - (titleBox.renamable ? pencil.width + 10 : 0))
                text: header.model.title
                textFormat: Text.PlainText
                font.pixelSize: header.model.titleSize
                font.weight: Font.Bold
                color: Theme.textPrimary
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: Math.round(header.model.titleSize * 0.6)
            }
            TextMetrics { id: titleNatural; font: title.font; text: title.text }
            Symbol {
                id: pencil
                objectName: "renamePencil"
                visible: titleBox.renamable
                x: title.width + 10
                y: title.y + title.font.pixelSize * 0.3
                name: "pencil"
                size: Math.max(header.model.titleSize * 0.28, 13)
                weight: Font.Medium
                color: Theme.textSecond
                opacity: renameArea.containsMouse ? 1 : 0
                Behavior on opacity { enabled: Theme.animate; NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }
            }
            MouseArea {
                id: renameArea
                objectName: "renameArea"
                enabled: titleBox.renamable
                width: title.width + (titleBox.renamable ? pencil.width + 10 : 0)
                height: title.height
                hoverEnabled: true
                cursorShape: titleBox.renamable ? Qt.PointingHandCursor : Qt.ArrowCursor
                onClicked: header.model.askRename()
                PlainToolTip {
                    visible: titleBox.renamable && renameArea.containsMouse
                    delay: 600
                    text: qsTr("Click to rename")
                }
                Accessible.role: Accessible.Button
                Accessible.name: titleBox.renamable ? qsTr("Rename Collection") : ""
            }
        }

        Text {
            objectName: "note"
            visible: header.model.note.length > 0
            width: Math.min(520, parent.width)
            text: header.model.note
            textFormat: Text.PlainText
            font.pixelSize: Theme.fontBody
            color: Theme.textSecond
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }

        Text {
            objectName: "statLine"
            text: header.model.statLine
            textFormat: Text.PlainText
            font.pixelSize: Theme.fontBody
            color: Theme.textSecond
        }

        Item { width: 1; height: 6 - parent.spacing }
        ActionRow { model: header.actions }
    }
}
