import QtQuick
import Quillmoor

// Every card drawing twice, at strength 0.35 (left) and 1 (right), each in a card-sized cell.
Item {
    DashboardGround { anchors.fill: parent }
    component Caption: Text { color: "#a8a8b0"; font.pixelSize: 11 }
    component Cell: Rectangle {
        width: 290; height: 170
        radius: 14
        color: "#16141a"
        border.color: "#2a2830"
        clip: true
    }
    readonly property var projects: [
        {id: "a", name: "Atlas", sizeText: "12 GB", ageText: "today", ageDays: 0, bytes: 12e9},
        {id: "b", name: "Birch", sizeText: "30 GB", ageText: "3 weeks", ageDays: 21, bytes: 30e9},
        {id: "c", name: "Cobalt", sizeText: "4 GB", ageText: "2 months", ageDays: 60, bytes: 4e9},
        {id: "d", name: "Dune", sizeText: "8 GB", ageText: "", bytes: 8e9}]
    Grid {
        x: 16; y: 12
        columns: 4
        columnSpacing: 10; rowSpacing: 8
        Repeater {
            model: [0.35, 1]
            delegate: Column {
                id: pair
                required property real modelData
                spacing: 4
                Caption { text: "Age glow and beams, strength " + pair.modelData }
                Cell {
                    AgeGlowItem { anchors.fill: parent; fresh: 0.4; strength: pair.modelData }
                    AgeBeamsItem { anchors.fill: parent; bytes: [5, 8, 2, 0, 3, 9, 1, 4, 2].map(v => v * pair.modelData) }
                }
            }
        }
        Repeater {
            model: [0.35, 1]
            delegate: Column {
                id: beamPair
                required property real modelData
                spacing: 4
                Caption { text: "Labelled beam, top band" }
                Cell {
                    TopBandItem { anchors.fill: parent; strength: beamPair.modelData }
                    BeamItem { anchors.fill: parent; position: 0.9; rise: 0.6; beamWidth: 10; label: "Tue 4.2 GB"; strength: beamPair.modelData }
                }
            }
        }
        Repeater {
            model: [0.35, 1]
            delegate: Column {
                id: gridPair
                required property real modelData
                spacing: 4
                Caption { text: "Corner grid over a curved horizon with comet" }
                Cell {
                    HorizonItem { anchors.fill: parent; crown: 0.3; radiusFactor: 1.6; cometX: 0.7; strength: gridPair.modelData }
                    CornerGridItem { anchors.fill: parent; reach: 110; strength: gridPair.modelData }
                }
            }
        }
        Repeater {
            model: [0.35, 1]
            delegate: Column {
                id: glowPair
                required property real modelData
                spacing: 4
                Caption { text: "Corner glow with facets, crescent 0.3 / 0.8" }
                Cell {
                    CornerGlowItem { anchors.fill: parent; corner: Qt.point(1, 0); reach: 0.9; facets: true; strength: glowPair.modelData }
                    CrescentItem { x: 20; y: 60; width: 90; height: 90; diameter: 50; litShare: 0.3; trailing: false; strength: glowPair.modelData }
                    CrescentItem { x: 120; y: 60; width: 90; height: 90; diameter: 50; litShare: 0.8; strength: glowPair.modelData }
                }
            }
        }
        Repeater {
            model: [0.35, 1]
            delegate: Column {
                id: starPair
                required property real modelData
                spacing: 4
                Caption { text: "Star field, labelled" }
                Cell { StarFieldItem { anchors.fill: parent; entries: projects; labelled: true; strength: starPair.modelData } }
            }
        }
        Repeater {
            model: [0.35, 1]
            delegate: Column {
                id: treePair
                required property real modelData
                spacing: 4
                Caption { text: "Picture with its tree (growth)" }
                Cell {
                    CardPictureItem { anchors.fill: parent; name: "growing-fastest-art"; rect: Qt.rect(150, 40, 120, 80); strength: treePair.modelData }
                    PictureTreeItem { anchors.fill: parent; kind: "growth"; box: Qt.rect(150, 40, 120, 80); strength: treePair.modelData; clear: [Qt.rect(0, 0, 120, 30)] }
                }
            }
        }
        Repeater {
            model: [0.35, 1]
            delegate: Column {
                id: cordPair
                required property real modelData
                spacing: 4
                Caption { text: "Picture with its cords" }
                Cell {
                    CardPictureItem { anchors.fill: parent; name: "duplicates-art"; rect: Qt.rect(150, 20, 90, 60); strength: cordPair.modelData }
                    PictureBranchesItem { anchors.fill: parent; box: Qt.rect(150, 20, 90, 60); strength: cordPair.modelData }
                }
            }
        }
        Repeater {
            model: [0.35, 1]
            delegate: Column {
                id: stackPair
                required property real modelData
                spacing: 4
                Caption { text: "File stack" }
                Cell { FileStackItem { anchors.fill: parent; zone: Qt.rect(100, 10, 180, 150); strength: stackPair.modelData } }
            }
        }
        Repeater {
            model: [0.35, 1]
            delegate: Column {
                id: discPair
                required property real modelData
                spacing: 4
                Caption { text: "Discs 0.05 / 0.5 / 1 sinking, orb chain, day timeline" }
                Cell {
                    Row {
                        x: 10; y: 8
                        spacing: 4
                        DiscItem { width: 80; height: 70; diameter: 50; tilt: 0.45; litShare: 0.05; strength: discPair.modelData }
                        DiscItem { width: 80; height: 70; diameter: 50; tilt: 0.45; litShare: 0.5; label: "50%"; strength: discPair.modelData }
                        DiscItem { width: 80; height: 70; diameter: 50; tilt: 0.45; litShare: 1; sinking: 0.6; strength: discPair.modelData }
                    }
                    OrbChainItem { x: 0; y: 74; width: 290; height: 46; count: 6; diameter: 18; strength: discPair.modelData }
                    DayTimelineItem {
                        x: 10; y: 124; width: 270; height: 36; window: 7; strength: discPair.modelData
                        files: [0, 3, 0, 0, 8, 2, 0, 0, 1, 0, 5, 0, 0, 12, 4, 0, 0, 0, 2, 9]
                        dayBytes: [0, 3e6, 0, 0, 9e8, 1e6, 0, 0, 0, 0, 5e7, 0, 0, 2e9, 4e6, 0, 0, 0, 2e5, 8e8]
                    }
                }
            }
        }
    }
}
