import QtQuick
import Quillmoor

// The Details section of the control panel: the shown file (the selection, else the one playing)
// with its picture, title and chips, the actions row (Play, Preview, favourite, Show in Files), the
// tempo card of an audio file, the information rows, the media family and the project that holds it.
// Below 430 points of height a small header with the picture, title and actions stays pinned above
// the scrolling blocks. With nothing to show: the empty state. Everything comes from DetailsModel.
Item {
    id: section
    objectName: "detailsSection"

    property DetailsModel model: DetailsModel {}
    readonly property bool compact: model.compactAt(height)
    readonly property color tertiary: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5)
                                                              : Theme.textTertiary

    Accessible.role: Accessible.Pane
    Accessible.name: qsTr("Details")

    EmptyStateView {
        objectName: "detailsEmpty"
        visible: !section.model.hasItem
        anchors.fill: parent
        compact: true
        symbol: "square.dashed"
        title: qsTr("Select a file")
        message: qsTr("Details, tags and BPM appear here.")
    }

    component TitleBlock: Column {
        id: titleBlock
        property DetailsModel details
        property bool small: false
        spacing: small ? 4 : 6
        Text {
            objectName: "detailsTitle"
            width: parent.width
            text: titleBlock.details.title
            textFormat: Text.PlainText
            font.pixelSize: titleBlock.small ? 13.5 : 16
            font.weight: Font.DemiBold
            color: Theme.textPrimary
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
            maximumLineCount: titleBlock.small ? 2 : 3
            elide: Text.ElideRight
        }
        Text {
            objectName: "detailsSubtitle"
            visible: !titleBlock.small && text.length > 0
            width: parent.width
            text: titleBlock.details.subtitle
            textFormat: Text.PlainText
            font.pixelSize: Theme.fontBody
            color: Theme.textSecond
            elide: Text.ElideRight
        }
        Row {
            objectName: "detailsChips"
            spacing: 5
            topPadding: 2
            Chip { objectName: "typeChip"; text: titleBlock.details.typeLabel; tone: titleBlock.details.kindTone }
            Repeater {
                model: titleBlock.details.chips
                Chip { required property string modelData; objectName: "factChip"; text: modelData }
            }
        }
    }

    component ActionsRow: Item {
        id: actions
        property DetailsModel details
        implicitHeight: 30
        readonly property real free: width - 74
        Row {
            spacing: 7
            PlayButton {
                objectName: "detailsPlay"
                visible: actions.details.showsPlay
                width: (actions.free - 7) / 2
                text: qsTr("Play")
                onClicked: actions.details.play()
            }
            SecondaryButton {
                objectName: "detailsPreview"
                width: actions.details.showsPlay ? (actions.free - 7) / 2 : actions.free
                height: 30
                horizontalPadding: 12
                font.pixelSize: Theme.fontCallout
                font.weight: Font.Medium
                text: qsTr("Preview")
                onClicked: actions.details.preview()
            }
            SecondaryIconButton {
                objectName: "detailsFavorite"
                symbol: actions.details.isFavorite ? "heart.fill" : "heart"
                active: actions.details.isFavorite
                label: actions.details.isFavorite ? qsTr("Remove from Favorites") : qsTr("Add to Favorites")
                onClicked: actions.details.toggleFavorite()
            }
            SecondaryIconButton {
                objectName: "detailsReveal"
                symbol: "arrow.up.forward.app"
                label: qsTr("Show in Files")
                onClicked: actions.details.reveal()
            }
        }
    }

    // The accent capsule of Play: the symbol and the word on the accent fill.
    component PlayButton: PrimaryButton {
        height: 30
        font.pixelSize: Theme.fontCallout
        contentItem: Item {
            implicitWidth: playLabel.implicitWidth
            Row {
                id: playLabel
                anchors.centerIn: parent
                spacing: 6
                Symbol { name: "play.fill"; size: 10.5; weight: Font.Bold; color: Theme.onAccent; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    text: qsTr("Play")
                    font.pixelSize: Theme.fontCallout
                    font.weight: Font.DemiBold
                    color: Theme.onAccent
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
    }

    // ---- compact: the pinned header
    Column {
        id: pinned
        objectName: "detailsPinned"
        visible: section.model.hasItem && section.compact
        x: 12
        y: 10
        width: parent.width - 24
        spacing: 8
        Row {
            spacing: 10
            width: parent.width
            Item {
                width: 56
                height: 56
                ElevationShadow { anchors.fill: parent; radius: 8; level: Theme.elevationRaised }
                Thumb {
                    anchors.fill: parent
                    path: section.model.path
                    modified: section.model.modified
                    fileSize: section.model.fileSize
                    isDirectory: section.model.isDirectory
                    isPackage: section.model.isPackage
                    kind: section.model.kind
                    side: 56
                    corner: 8
                }
            }
            TitleBlock { details: section.model; small: true; width: parent.width - 66 }
        }
        ActionsRow { details: section.model; width: parent.width }
    }

    Flickable {
        id: scroller
        objectName: "detailsScroller"
        visible: section.model.hasItem
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.top: parent.top
        anchors.topMargin: pinned.visible ? pinned.height + 18 : 0
        contentHeight: content.height
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: content
            objectName: "detailsContent"
            x: section.compact ? 12 : 16
            width: scroller.width - 2 * x
            topPadding: section.compact ? 4 : 16
            bottomPadding: 16
            spacing: section.compact ? 12 : 16

            Item {
                objectName: "detailsThumb"
                visible: !section.compact
                width: parent.width
                height: 274
                Item {
                    width: 274
                    height: 274
                    anchors.horizontalCenter: parent.horizontalCenter
                    ElevationShadow { anchors.fill: parent; radius: 12; level: ({ color: Theme.withAlpha(Theme.shade, 0.4), radius: 14, y: 8 }) }
                    Thumb {
                        anchors.fill: parent
                        path: section.model.path
                        modified: section.model.modified
                        fileSize: section.model.fileSize
                        isDirectory: section.model.isDirectory
                        isPackage: section.model.isPackage
                        kind: section.model.kind
                        side: 274
                        corner: 12
                    }
                }
            }
            TitleBlock { details: section.model; visible: !section.compact; width: parent.width }
            ActionsRow { details: section.model; visible: !section.compact; width: parent.width }
            TempoCard { visible: section.model.isAudio; width: parent.width; model: section.model; tertiary: section.tertiary }
            InformationRows { width: parent.width; groups: section.model.groups; tertiary: section.tertiary }
            MediaFamilyBlock { visible: section.model.familyShown; width: parent.width; model: section.model; tertiary: section.tertiary }
            ProjectBlock { visible: section.model.hasProject; width: parent.width; model: section.model; tertiary: section.tertiary }
        }
    }
    // The content fades out along the section's last 26 points.
    Rectangle {
        visible: scroller.visible
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 26
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.withAlpha(Theme.inspector, 0) }
            GradientStop { position: 1; color: Theme.inspector }
        }
    }
}
