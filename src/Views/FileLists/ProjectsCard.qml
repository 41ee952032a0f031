import QtQuick
import QtQuick.Controls.Basic
import Quillmoor

// "Projects": the project folders found from filesystem evidence, as many rows as the tile holds
// (a click opens the folder in the browser), a pane chart of size against last activity, the number
// found as the figure, and under the title the sort toggle and the kind chips. Filter and order live
// as long as the card. Names, signals and paths are plain text.
AdaptiveTile {
    id: card
    title: "Projects"
    subtitle: qsTr("From filesystem evidence")
    tone: "plain"
    accessoryBelow: true

    ProjectsCardModel { id: projects }

    // The layered atmosphere, the top-trailing glow, and the card picture with its branches.
    backdrop: Component {
        Item {
            id: backdropArea
            readonly property var art: projects.art(card.variant, width)
            readonly property real strength: projects.empty ? 0.45 : 1
            CardAtmosphere { anchors.fill: parent; layers: 2; strength: projects.empty ? 0.35 : 1 }
            CornerGlowItem { anchors.fill: parent; corner: Qt.point(1, 0); strength: backdropArea.art.glow; reach: 0.9; edge: true; facets: false; cornerRadius: 24 }
            PictureTreeItem {
                objectName: "projectsTree"
                anchors.fill: parent
                visible: backdropArea.art.picture !== undefined
                kind: "projects"
                box: backdropArea.art.box !== undefined ? backdropArea.art.box : Qt.rect(0, 0, 0, 0)
                strength: backdropArea.strength
                reachScale: 1
                clear: card.clear
            }
            CardPictureItem {
                objectName: "projectsPicture"
                anchors.fill: parent
                visible: backdropArea.art.picture !== undefined
                name: "projects-art"
                rect: backdropArea.art.picture !== undefined ? backdropArea.art.picture : Qt.rect(0, 0, 0, 0)
                strength: backdropArea.strength
            }
        }
    }

    titleAccessory: Component {
        Row {
            objectName: "projectsControls"
            spacing: 4
            Rectangle {
                objectName: "projectsSort"
                visible: !projects.empty
                width: sortText.implicitWidth + 16; height: sortText.implicitHeight + 5
                radius: height / 2
                color: Theme.pressed
                Text { id: sortText; anchors.centerIn: parent; text: "\u21C5 " + projects.sortTitle; textFormat: Text.PlainText; color: Theme.textPrimary; font.pixelSize: Theme.fontCaption; font.weight: Font.DemiBold }
                TapHandler { onTapped: projects.toggleSort() }
            }
            Repeater {
                model: projects.chips
                delegate: Rectangle {
                    required property var modelData
                    objectName: "projectsChip"
                    width: chipText.implicitWidth + 16; height: chipText.implicitHeight + 5
                    radius: height / 2
                    color: modelData.active ? Theme.pressed : Theme.control
                    Text {
                        id: chipText
                        anchors.centerIn: parent
                        text: parent.modelData.label
                        textFormat: Text.PlainText
                        color: parent.modelData.active ? Theme.textPrimary : Theme.textSecond
                        font.pixelSize: Theme.fontCaption
                        font.weight: parent.modelData.active ? Font.DemiBold : Font.Normal
                    }
                    TapHandler { onTapped: projects.pick(parent.modelData.kind) }
                }
            }
        }
    }
    figure: Component {
        ElementFigure {
            objectName: "projectsFigure"
            value: projects.figure
            caption: qsTr("projects found")
            variant: card.variant
            captionSize: 12.5
        }
    }
    mini: Component {
        Item {
            EmptyLine { visible: projects.empty; width: parent.width; anchors.bottom: parent.bottom; text: qsTr("Nothing here yet — projects appear when a folder looks like one.") }
            StarFieldItem { visible: !projects.empty; width: parent.width; height: Math.min(64, parent.height); anchors.bottom: parent.bottom; entries: projects.entries; strength: 1; labelled: false }
        }
    }
    main: Component {
        Item {
            id: area
            objectName: "projectsMain"
            readonly property bool wide: card.variant === "wide"
            readonly property real panelHeight: wide ? height - 8 : projects.panelHeight(card.variant, height)
            readonly property real rowsWidth: wide ? width - 380 : width
            readonly property real rowsHeight: wide ? height : height - panelHeight - (panelHeight > 0 ? 10 : 0)
            InnerPanel {
                visible: projects.empty
                anchors.fill: parent
                glow: 0.35; corner: 16; padding: 12
                title: ""
                EmptyLine { width: parent.width; text: qsTr("Nothing here yet — projects appear when a folder looks like one.") }
            }
            InnerPanel {
                id: sky
                visible: !projects.empty && area.panelHeight > 0
                x: area.wide ? area.width - 360 : 0
                width: area.wide ? 360 : area.width
                height: area.panelHeight
                title: area.panelHeight >= 130 ? qsTr("Size and last activity") : ""
                glow: Math.max(projects.rebuildableShare, 0.3); corner: 16; padding: 12
                StarFieldItem { width: sky.width - 24; height: Math.max(0, sky.height - (sky.title.length > 0 ? 44 : 24)); entries: projects.entries; strength: 1; labelled: true }
                HoverHandler { id: skyHover }
                PlainToolTip {
                    visible: skyHover.hovered
                    text: qsTr("Each pane is a project: taller means larger, further right means worked on more recently.")
                }
            }
            Column {
                objectName: "projectsRows"
                visible: !projects.empty
                y: area.wide || area.panelHeight <= 0 ? 0 : area.panelHeight + 10
                width: area.rowsWidth
                spacing: 8
                Repeater {
                    model: projects.empty ? [] : projects.rows(area.rowsWidth, area.rowsHeight)
                    delegate: Item {
                        id: row
                        required property var modelData
                        objectName: "projectRow"
                        width: parent.width
                        height: modelData.height
                        GlassRowPlate { anchors.fill: parent; hovering: rowHover.hovered }
                        HoverHandler { id: rowHover }
                        TapHandler { onTapped: projects.open(row.modelData.path) }
                        PlainToolTip {
                            visible: rowHover.hovered
                            delay: 600
                            text: row.modelData.path
                        }
                        Column {
                            x: 10
                            width: parent.width - 20 - figures.width - 10
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 2
                            Text {
                                objectName: "projectName"
                                width: parent.width
                                elide: Text.ElideRight
                                textFormat: Text.PlainText
                                text: (row.modelData.parent.length > 0 ? row.modelData.parent + " / " : "") + row.modelData.name
                                      + (row.modelData.rebuildable.length > 0 ? "   " + row.modelData.rebuildable : "")
                                color: Theme.textPrimary
                                font.pixelSize: Theme.fontBody
                                font.weight: Font.Medium
                            }
                            Text {
                                width: parent.width
                                elide: Text.ElideRight
                                textFormat: Text.PlainText
                                text: (row.modelData.tagged ? row.modelData.kindLabel + "  " : "") + row.modelData.signals
                                color: Theme.textTertiary
                                font.pixelSize: Theme.fontCaption
                            }
                        }
                        Column {
                            id: figures
                            anchors.right: parent.right
                            anchors.rightMargin: 10
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 2
                            Text { anchors.right: parent.right; text: row.modelData.sizeText; textFormat: Text.PlainText; color: Theme.accent; font.pixelSize: Theme.fontBody; font.weight: Font.DemiBold }
                            Text { anchors.right: parent.right; text: row.modelData.activity; textFormat: Text.PlainText; color: Theme.textTertiary; font.pixelSize: Theme.fontCaption }
                        }
                    }
                }
            }
        }
    }
}
