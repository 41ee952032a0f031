import QtQuick
import Quillmoor

// The art behind a dashboard card, chosen by the card's key and fed from the selected volume's
// figures: the "Worth a look" plates, the age light and beams, the projects' star field, the insights'
// top band, the formats' corner grid over a horizon, the pictures with their line work (growing
// fastest, largest files, duplicates), the version chains, the largest folders' discs and the day timeline.
// Decoration only: it takes no input; the health plates carry their titles and figures.
Item {
    id: art
    property string key
    readonly property CardArtModel figures: CardArtModel {}
    // The card's title block, which line work dims under.
    readonly property list<rect> clear: [Qt.rect(0, 0, 220, 64)]

    Loader {
        anchors.fill: parent
        sourceComponent: art.key === "health" ? health
                       : art.key === "age" ? age
                       : art.key === "projects" ? projects
                       : art.key === "insights" ? insights
                       : art.key === "fileTypes" ? formats
                       : art.key === "growingFastest" ? growing
                       : art.key === "largestFiles" ? largest
                       : art.key === "duplicates" ? duplicates
                       : art.key === "versions" ? versions
                       : art.key === "treemap" ? folders
                       : art.key === "hourly" ? days
                       : null
    }

    Component {
        id: health
        Item {
            id: plates
            readonly property int fits: Math.max(1, Math.floor((width - 20) / 196))
            Row {
                x: 20; y: 84
                spacing: 8
                Repeater {
                    model: art.figures.healthPlates.slice(0, plates.fits)
                    delegate: Item {
                        required property var modelData
                        width: 188
                        height: Math.max(0, plates.height - 104)
                        HealthPlateItem {
                            objectName: "healthPlateArt"
                            anchors.fill: parent
                            mini: modelData.mini
                            payload: modelData.payload
                            strength: modelData.strength
                            cornerRadius: 16
                        }
                        Text {
                            x: 12; y: parent.height - 44
                            width: parent.width - 24
                            text: modelData.figure
                            textFormat: Text.PlainText
                            color: Theme.textPrimary
                            font.pixelSize: Theme.fontHeadline
                            font.weight: Font.DemiBold
                            elide: Text.ElideRight
                        }
                        Text {
                            x: 12; y: parent.height - 24
                            width: parent.width - 24
                            text: modelData.title
                            textFormat: Text.PlainText
                            color: Theme.textSecond
                            font.pixelSize: Theme.fontFootnote
                            elide: Text.ElideRight
                        }
                    }
                }
            }
        }
    }
    Component {
        id: age
        Item {
            AgeGlowItem { objectName: "ageGlow"; anchors.fill: parent; fresh: art.figures.fresh; strength: 1 }
            AgeBeamsItem {
                objectName: "ageBeams"
                anchors.fill: parent
                anchors.topMargin: parent.height * 0.35
                bytes: art.figures.ageBytes
            }
        }
    }
    Component {
        id: projects
        Item {
            CornerGlowItem { anchors.fill: parent; corner: Qt.point(1, 0); reach: 0.8; strength: 0.6; facets: true }
            StarFieldItem {
                objectName: "starField"
                x: 12; y: 80
                width: parent.width - 24; height: Math.max(0, parent.height - 92)
                entries: art.figures.projects
                labelled: height > 150
            }
        }
    }
    Component { id: insights; TopBandItem { anchors.fill: parent; depth: 0.22; strength: 1 } }
    Component {
        id: formats
        Item {
            HorizonItem { anchors.fill: parent; crown: 0.22; radiusFactor: 2.2; glowHeight: 0.25; strength: 0.8 }
            CornerGridItem { anchors.fill: parent; reach: 150; strength: 0.9 }
        }
    }
    component PictureWithTree: Item {
        id: pictured
        property string picture
        property string kind
        property real reachScale: 1
        readonly property rect box: Qt.rect(width * 0.52, height * 0.3, width * 0.42, height * 0.46)
        CardPictureItem { id: shown; anchors.fill: parent; name: pictured.picture; rect: pictured.box; strength: 0.9 }
        PictureTreeItem {
            objectName: "pictureTree"
            anchors.fill: parent
            visible: shown.available
            kind: pictured.kind
            box: pictured.box
            reachScale: pictured.reachScale
            strength: 0.8
            clear: art.clear
        }
    }
    Component { id: growing; PictureWithTree { picture: "growing-fastest-art"; kind: "growth" } }
    Component {
        id: largest
        Item {
            PictureWithTree { id: withPicture; anchors.fill: parent; picture: "largest-files-art"; kind: "largest"; reachScale: 0.5 }
            FileStackItem {
                anchors.fill: parent
                visible: !withPicture.children[0].available
                zone: Qt.rect(parent.width * 0.45, 70, parent.width * 0.5, parent.height - 90)
            }
        }
    }
    Component {
        id: duplicates
        Item {
            id: pair
            readonly property rect box: Qt.rect(width * 0.5, height * 0.18, width * 0.34, height * 0.36)
            CardPictureItem { id: dupPicture; anchors.fill: parent; name: "duplicates-art"; rect: pair.box; strength: 0.9 }
            PictureBranchesItem {
                objectName: "pictureBranches"
                anchors.fill: parent
                visible: dupPicture.available
                box: pair.box
                strength: 0.8
                clear: art.clear
            }
        }
    }
    Component {
        id: versions
        Column {
            x: 20; y: 90
            spacing: 18
            Repeater {
                model: art.figures.versionChains.slice(0, 4)
                delegate: OrbChainItem {
                    required property int modelData
                    width: art.width - 40 + 28
                    height: 20 + 28
                    x: -14
                    count: modelData
                    diameter: 20
                }
            }
        }
    }
    Component {
        id: folders
        Row {
            x: 20; y: art.height - 90
            spacing: 10
            Repeater {
                model: art.figures.folderShares
                delegate: DiscItem {
                    required property real modelData
                    objectName: "folderDisc"
                    width: 64; height: 64
                    diameter: 40
                    tilt: 0.42
                    litShare: modelData
                    label: Math.round(modelData * 100) + "%"
                    strength: 0.9
                }
            }
        }
    }
    Component {
        id: days
        DayTimelineItem {
            objectName: "dayTimeline"
            x: 20; y: parent ? parent.height - 56 : 0
            width: art.width - 40; height: 36
            files: art.figures.dayFiles
            dayBytes: art.figures.dayBytes
            window: 7
        }
    }
}
