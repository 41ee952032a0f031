import QtQuick
import QtQuick.Controls
import Quillmoor

// Picks the card of one piece: the disk hero, the used-space chart, the kinds donut, the activity
// chart, the time of day, the insights, the file age, the reclaimable space, the largest files, the
// treemap, "Worth a look", the version families, growing fastest and the duplicates card are built; every other card
// stands as a placeholder with its title and figure.
Loader {
    id: piece
    property string key
    property DashboardScreenModel screenModel
    property StorageChartsModel charts

    readonly property string title: screenModel ? (screenModel.titles[key] || "") : ""
    readonly property string figure: screenModel ? (screenModel.figures[key] || "") : ""
    DiskCardsModel { id: cardsModel }

    sourceComponent: key === "hero" ? hero
                   : key === "growth" ? growth
                   : key === "breakdown" ? breakdown
                   : key === "activity" ? activity
                   : key === "hourly" ? hourly
                   : key === "insights" ? insights
                   : key === "age" ? age
                   : key === "reclaimable" ? reclaimable
                   : key === "largestFiles" ? largestFiles
                   : key === "treemap" ? treemap
                   : key === "health" ? health
                   : key === "versions" ? versions
                   : key === "duplicates" ? duplicates
                   : key === "fileTypes" ? fileTypes
                   : key === "projects" ? projectsCard
                   : key === "growingFastest" ? growingFastest
                   : placeholder

    Component {
        id: placeholder
        PlaceholderCard {
            key: piece.key
            title: piece.title
            value: piece.figure
        }
    }
    Component { id: reclaimable; ReclaimableCard { symbol: piece.screenModel.symbols[piece.key] || "" } }
    Component { id: largestFiles; LargestFilesCard { symbol: piece.screenModel.symbols[piece.key] || "" } }
    Component { id: health; FileHealthCard {} }
    Component { id: versions; VersionFamiliesCard {} }
    Component { id: fileTypes; FileFormatsCard {} }
    Component { id: projectsCard; ProjectsCard {} }
    Component { id: growingFastest; GrowingFastestCard { range: piece.screenModel ? piece.screenModel.range : 30 } }
    Component { id: treemap; TreemapCard { symbol: piece.screenModel.symbols[piece.key] || "" } }
    Component { id: duplicates; DuplicatesCard { } }
    Component { id: hero; DiskHeroCard { screenModel: piece.screenModel; charts: piece.charts } }
    Component {
        id: growth
        GrowthCard {
            range: piece.screenModel ? piece.screenModel.range : 30
            onRangePicked: days => { if (piece.screenModel) piece.screenModel.range = days }
        }
    }
    Component {
        id: breakdown
        DashboardTile {
            id: breakdownTile
            title: piece.title
            symbol: "chart.pie"
            // The donut's diameter and the rows the list holds, for the card's content area.
            readonly property var plan: cardsModel.breakdownPlan(piece.charts.slices.length, width - 40, height - 60)
            readonly property bool beside: !plan.stacked
            // The kind under the pointer, in the list or on the donut ("": none). A row that loses the
            // pointer clears it only while it is still its own, so moving straight from one row to the
            // next leaves the next one focused.
            property string focusedKind: ""
            DonutChartItem {
                objectName: "storageDonut"
                id: donut
                focusedSlice: breakdownTile.focusedKind
                // The slice this donut focused last: leaving clears the focus only if it is still that.
                property string own: ""
                onFocusedSliceChanged: {
                    if (focusedSlice === breakdownTile.focusedKind)
                        return // the list's focus, handed down
                    if (focusedSlice.length > 0) {
                        own = focusedSlice
                        breakdownTile.focusedKind = focusedSlice
                    } else if (breakdownTile.focusedKind === own) {
                        breakdownTile.focusedKind = ""
                    }
                }
                x: breakdownTile.beside ? 20 : (parent.width - width) / 2
                y: breakdownTile.beside ? 40 + (parent.height - 40 - height) / 2 : 44
                width: Math.max(0, breakdownTile.plan.diameter)
                height: width
                slices: piece.charts.slices
                summary: piece.charts.usedText
                summaryCaption: qsTr("used")
                Accessible.role: Accessible.Chart
                Accessible.name: qsTr("Breakdown")
                Accessible.description: spokenValue
            }
            // The largest kinds beside or below the donut, as many as the list's room holds.
            Column {
                id: kindsColumn
                objectName: "largestKindsTile"
                x: breakdownTile.beside ? 20 + breakdownTile.plan.diameter + 24 : 20
                y: breakdownTile.beside ? 40 + Math.max(0, (breakdownTile.height - 60 - height) / 2) : 44 + breakdownTile.plan.diameter + 16
                width: breakdownTile.plan.listWidth
                spacing: 0
                readonly property var ranked: piece.charts.slices.slice().sort((a, b) => b.value - a.value).slice(0, breakdownTile.plan.rows)
                readonly property real largest: ranked.length > 0 ? Math.max(ranked[0].value, 1) : 1
                Repeater {
                    model: kindsColumn.ranked
                    delegate: Item {
                        id: kindRow
                        required property var modelData
                        required property int index
                        // Highlighted: the focused kind, or the largest while nothing is focused.
                        readonly property bool highlighted: breakdownTile.focusedKind.length > 0
                                                            ? breakdownTile.focusedKind === modelData.id : index === 0
                        objectName: "breakdownRow:" + modelData.id
                        width: kindsColumn.width
                        height: breakdownTile.plan.rowHeight
                        opacity: highlighted ? 1 : 0.5
                        Behavior on opacity { enabled: Theme.animate; NumberAnimation { duration: 150 } }
                        GlassRow {
                            width: parent.width
                            height: Math.max(22, parent.height - 8)
                            number: index + 1
                            title: modelData.label
                            value: modelData.detail
                            lit: kindRow.highlighted
                        }
                        HoverHandler {
                            onHoveredChanged: {
                                if (hovered)
                                    breakdownTile.focusedKind = kindRow.modelData.id
                                else if (breakdownTile.focusedKind === kindRow.modelData.id)
                                    breakdownTile.focusedKind = ""
                            }
                        }
                        StripedProgress {
                            anchors.bottom: parent.bottom
                            width: parent.width
                            barHeight: 4
                            fraction: modelData.value / kindsColumn.largest
                        }
                        // A kind's row opens its largest files.
                        MouseArea {
                            objectName: "breakdownKind:" + modelData.id
                            width: parent.width; height: 36
                            cursorShape: Qt.PointingHandCursor
                            onClicked: kindSheet.kind = modelData.id
                        }
                    }
                }
            }
            Popup {
                id: kindSheet
                property string kind: ""
                parent: Overlay.overlay
                anchors.centerIn: parent
                modal: true
                padding: 0
                visible: kind.length > 0
                onClosed: kind = ""
                background: Item {}
                contentItem: Loader {
                    focus: true
                    active: kindSheet.kind.length > 0
                    sourceComponent: FileListSheet { objectName: "fileListSheet"; listId: "kind." + kindSheet.kind; focus: true; onClose: kindSheet.kind = "" }
                }
            }
        }
    }
    Component { id: activity; ActivityCard { cards: cardsModel } }
    Component { id: hourly; TimeOfDayCard { cards: cardsModel } }
    Component { id: insights; InsightsCard { cards: cardsModel } }
    Component { id: age; FileAgeCard { cards: cardsModel } }
}
