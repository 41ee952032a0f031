import QtQuick
import Quillmoor

// The "Version families" card: files in one folder whose names say they are versions of one thing,
// how much they take and what keeping only the newest would free. Rows fit the tile (at most
// eight); the wide tile puts the biggest family's chain and the saving beside them. Read only: an
// orb's click shows that version in the browser.
AdaptiveTile {
    id: card
    readonly property string key: "versions"
    title: familiesModel.title
    subtitle: familiesModel.subtitle
    trailing: Component { ProvenanceTag { confidence: "guessed" } }

    VersionFamiliesCardModel {
        id: familiesModel
        variant: card.variant
    }

    backdrop: Component {
        Item {
            CardAtmosphere { anchors.fill: parent; layers: 2; strength: familiesModel.hasFamilies ? 1 : 0.35 }
            // The light in the top-leading corner, as strong as the share the versions could free.
            CornerGlowItem {
                objectName: "versionsCornerGlow"
                anchors.fill: parent
                corner: Qt.point(0, 0)
                strength: familiesModel.hasFamilies ? Math.max(familiesModel.share, 0.3) : 0.35
                reach: 0.75
                edge: true
                facets: false
                cornerRadius: 24
            }
        }
    }
    figure: Component {
        ElementFigure {
            visible: card.variant === "small" || card.variant === "medium"
            value: familiesModel.figure
            caption: familiesModel.caption
            variant: card.variant
        }
    }
    mini: Component {
        Item {
            FamilyChain {
                visible: familiesModel.hasFamilies
                family: familiesModel.biggest
                diameter: 20
                width: implicitWidth; height: implicitHeight
                onReveal: path => familiesModel.reveal(path)
            }
            Column {
                visible: !familiesModel.hasFamilies
                spacing: 6
                OrbChainItem { width: 16 + 1.45 * 16 * 4 + 22; height: 38; count: 5; diameter: 16; strength: 0.35 }
                EmptyLine { text: familiesModel.emptyLine }
            }
        }
    }
    main: Component {
        Item {
            id: area
            objectName: "versionFamilies"
            Binding { target: familiesModel; property: "mainSize"; value: Qt.size(area.width, area.height) }
            readonly property var fit: familiesModel.fit

            // Empty: the quiet chain and the line, and when the card appears.
            Column {
                visible: !familiesModel.hasFamilies
                width: area.width
                spacing: 8
                InnerPanel {
                    width: parent.width
                    height: Math.max(90, area.height - 30)
                    glow: 0.35
                    corner: 16
                    padding: 12
                    Column {
                        spacing: 14
                        OrbChainItem { width: 26 + 1.45 * 26 * 4 + 36; height: 62; count: 5; diameter: 26; strength: 0.35 }
                        EmptyLine { text: familiesModel.emptyLine }
                    }
                }
                Text { text: familiesModel.presenceNote; color: Theme.textTertiary; font.pixelSize: Theme.fontCaption }
            }

            Column {
                id: rowsColumn
                visible: familiesModel.hasFamilies
                width: area.fit.rowsWidth || area.width
                spacing: 6
                Repeater {
                    model: familiesModel.rows.slice(0, area.fit.rows || 0)
                    delegate: VersionFamilyRow {
                        required property var modelData
                        objectName: "versionFamilyRow"
                        width: rowsColumn.width
                        height: area.fit.rowHeight
                        family: modelData
                        detailed: area.fit.detailed
                        stacked: area.fit.stacked
                        diameter: area.fit.diameter
                        onReveal: path => familiesModel.reveal(path)
                    }
                }
                Item { width: 1; height: area.fit.savingRow ? 2 : 0 }
                GlassRow {
                    visible: area.fit.savingRow === true
                    width: rowsColumn.width
                    height: area.fit.savingCompact ? 48 : 44
                    title: area.fit.savingCompact ? qsTr("Keep newest") : familiesModel.saving
                    detail: area.fit.savingCompact ? qsTr("could be freed") : ""
                    value: area.fit.savingCompact ? familiesModel.savingValue : ""
                    tag: "guessed"
                    lit: true
                }
            }
            // The wide tile's right column: the biggest family, then the saving.
            Column {
                visible: familiesModel.hasFamilies && card.variant === "wide"
                x: area.width - 360
                width: 360
                spacing: 10
                InnerPanel {
                    width: parent.width
                    height: 150
                    glow: 0.6
                    corner: 16
                    padding: 12
                    Column {
                        spacing: 12
                        Text { width: 330; text: familiesModel.biggest.stem || ""; textFormat: Text.PlainText; elide: Text.ElideRight; color: Theme.textPrimary; font.pixelSize: Theme.fontCallout; font.weight: Font.Medium }
                        FamilyChain {
                            family: familiesModel.biggest
                            diameter: 40
                            width: implicitWidth; height: implicitHeight
                            onReveal: path => familiesModel.reveal(path)
                        }
                        Text { width: 330; text: familiesModel.biggest.newest || ""; textFormat: Text.PlainText; elide: Text.ElideMiddle; color: Theme.textSecond; font.pixelSize: Theme.fontCaption }
                    }
                }
                GlassRow {
                    visible: familiesModel.saving.length > 0
                    width: parent.width
                    height: 48
                    title: qsTr("Keep newest")
                    detail: qsTr("could be freed")
                    value: familiesModel.savingValue
                    tag: "guessed"
                    lit: true
                }
            }
        }
    }
}
