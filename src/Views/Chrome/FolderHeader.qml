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

    implicitHeight: Math.max(cover.height, details.implicitHeight) + 36
    implicitWidth: 600

    // The pane's identity colour: the collection's or folder's name, the accent's dim in the favourites.
    readonly property color paneTint: model.isFavorites ? Theme.accentDim : Theme.tint(model.tintName)
    // Where the folder cover's colour readings go (the pane's publisher); none: nobody wants them.
    property CoverPublisher publisher: null

    Loader {
        id: cover
        objectName: "headerCover"
        x: 22
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 18
        width: 132
        height: 132
        sourceComponent: header.model.collectionId.length > 0 ? collectionCover : folderCover
    }
    Component {
        id: folderCover
        FolderCover {
            id: folderCoverItem
            objectName: "folderCover"
            side: 132
            tint: header.paneTint
            symbol: header.model.symbol
            kind: header.model.kindFilter
            reports: header.publisher !== null
            onReading: {
                if (header.publisher)
                    header.publisher.takeFolderReading(folderCoverItem.model)
            }
            Component.onCompleted: header.model.fillCover(folderCoverItem.model)
            Connections {
                target: header.model
                function onCoverCandidatesChanged() { header.model.fillCover(folderCoverItem.model) }
            }
        }
    }
    Component {
        id: collectionCover
        CollectionCover {
            id: collectionCoverItem
            objectName: "collectionCover"
            side: 132
            collectionId: header.model.collectionId
            symbol: header.model.collectionSymbol
            tint: header.paneTint
            onCoverChanged: header.model.reloadCollection()
            Component.onCompleted: header.model.fillCover(collectionCoverItem.folderModel)
            Connections {
                target: header.model
                function onCoverCandidatesChanged() { header.model.fillCover(collectionCoverItem.folderModel) }
            }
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
            // The git working copy: its branch ("…" when unknown) and, with changes, their count.
            Rectangle {
                id: repositoryChip
                objectName: "repositoryChip"
                readonly property var chip: header.model.repositoryChip
                visible: chip.branch !== undefined
                anchors.verticalCenter: parent.verticalCenter
                width: repositoryRow.implicitWidth + 14
                height: repositoryRow.implicitHeight + 4
                radius: height / 2
                color: Theme.control
                Accessible.role: Accessible.StaticText
                Accessible.name: visible ? repositoryChip.chip.branch : ""
                Row {
                    id: repositoryRow
                    anchors.centerIn: parent
                    spacing: 5
                    Symbol { anchors.verticalCenter: parent.verticalCenter; name: "arrow.triangle.branch"; size: 9; weight: Font.DemiBold; color: Theme.textSecond }
                    Text { objectName: "repositoryBranch"; anchors.verticalCenter: parent.verticalCenter; text: repositoryChip.visible ? repositoryChip.chip.branch : ""; textFormat: Text.PlainText; font.pixelSize: 10; font.weight: Font.DemiBold; color: Theme.textSecond }
                    Text {
                        objectName: "repositoryCount"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: repositoryChip.visible && repositoryChip.chip.count >= 1
                        text: visible ? String(repositoryChip.chip.count) : ""
                        font.pixelSize: 10
                        font.weight: Font.DemiBold
                        color: visible ? repositoryChip.chip.countColor : "transparent"
                    }
                }
                HoverHandler { id: repositoryHover }
                ToolTipSlot {
                    shown: repositoryHover.hovered && repositoryChip.visible
                    delay: 600
                    text: repositoryChip.visible ? repositoryChip.chip.help : ""
                }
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
                ToolTipSlot {
                    shown: projectChip.hovered
                    delay: 600
                    text: projectChip.visible ? projectChip.chip.help : ""
                }
                onClicked: header.model.openProject()
                FocusRing { spread: 2; radius: height / 2 + 2 }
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
            // What the title draws: shrunk to fit, it keeps the height of its lines at the full size.
            height: title.contentHeight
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
                height: titleBox.height
                hoverEnabled: true
                cursorShape: titleBox.renamable ? Qt.PointingHandCursor : Qt.ArrowCursor
                onClicked: header.model.askRename()
                ToolTipSlot {
                    shown: titleBox.renamable && renameArea.containsMouse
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
        ActionRow { width: parent.width; model: header.actions }
    }
}
