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
    Component { id: reclaimable; ReclaimableCard {} }
    Component { id: largestFiles; LargestFilesCard {} }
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
            // The selected disk's indexed bytes by kind, largest first.
            readonly property var data: cardsModel.breakdown
            readonly property var kinds: data.categories
            readonly property bool indexed: data.totalBytes >= 1
            // A small tile, or a content area under 60 points, shows the mini line and share bar.
            readonly property bool mini: Tile.variant === "small" || height - 60 < 60
            // The donut's diameter, the rows the list holds and the columns they show.
            readonly property var plan: cardsModel.breakdownPlan(kinds.length, width - 40, height - 60)
            readonly property bool beside: !plan.stacked
            // The kind under the pointer, in the list or on the donut ("": none). A row that loses the
            // pointer clears it only while it is still its own, so moving straight from one row to the
            // next leaves the next one focused.
            property string focusedKind: ""
            Column {
                objectName: "breakdownPlaceholder"
                visible: !breakdownTile.indexed && !breakdownTile.mini
                anchors.centerIn: parent
                width: parent.width - 40
                spacing: 4
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: qsTr("Not indexed yet")
                    color: Theme.textPrimary
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: qsTr("The breakdown appears once the first scan has finished.")
                    color: Theme.textSecond
                    font.pixelSize: 11
                }
            }
            // Against about 30 days ago: shown on a tile of at least 520 points when some kind has a change.
            ProvenanceTag {
                objectName: "breakdownProvenance"
                visible: breakdownTile.data.hasChange && breakdownTile.width >= 520 && !breakdownTile.mini
                anchors.right: parent.right
                anchors.rightMargin: 20
                y: 14
                confidence: "computed"
                note: qsTr("vs 30 days ago")
                compact: false
            }
            // The small tile: the total and file count, the largest kind and its share over every
            // kind in one bar.
            TileFigure {
                objectName: "breakdownFigure"
                visible: breakdownTile.mini && Tile.variant === "small"
                x: 20; y: 40
                width: parent.width - 40
                value: breakdownTile.data.totalText
                caption: breakdownTile.data.filesCaption
                variant: "small"
            }
            Column {
                objectName: "breakdownMini"
                visible: breakdownTile.mini
                x: 20
                width: parent.width - 40
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 16
                spacing: 6
                Text {
                    visible: text.length > 0
                    text: breakdownTile.data.miniLabel
                    textFormat: Text.PlainText
                    color: Theme.textSecond
                    font.pixelSize: 11
                    font.weight: Font.Medium
                    elide: Text.ElideRight
                    width: parent.width
                }
                MiniShareBar {
                    objectName: "miniShareBar"
                    width: parent.width
                    cards: cardsModel
                    categories: breakdownTile.kinds
                }
            }
            DonutChartItem {
                objectName: "storageDonut"
                id: donut
                visible: breakdownTile.indexed && !breakdownTile.mini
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
                slices: breakdownTile.kinds.map(k => ({ id: k.id, label: k.label, value: k.bytes, detail: k.sizeText, hex: k.hex }))
                summary: breakdownTile.data.totalText
                summaryCaption: breakdownTile.data.filesCaption
                Accessible.role: Accessible.Chart
                Accessible.name: qsTr("Breakdown")
                Accessible.description: spokenValue
            }
            // The largest kinds beside or below the donut, as many as the list's room holds; the
            // others stay in the donut and the share bar.
            Column {
                id: kindsColumn
                objectName: "largestKindsTile"
                visible: breakdownTile.indexed && !breakdownTile.mini
                x: breakdownTile.beside ? 20 + breakdownTile.plan.diameter + 24 : 20
                y: breakdownTile.beside ? 40 + Math.max(0, (breakdownTile.height - 60 - height) / 2) : 44 + breakdownTile.plan.diameter + 16
                width: breakdownTile.plan.listWidth
                spacing: 0
                readonly property var shown: breakdownTile.kinds.slice(0, breakdownTile.plan.rows)
                Repeater {
                    model: kindsColumn.shown
                    delegate: CategoryBar {
                        required property var modelData
                        required property int index
                        objectName: "breakdownRow:" + modelData.id
                        width: kindsColumn.width
                        height: breakdownTile.plan.rowHeight
                        kind: modelData
                        focusedKind: breakdownTile.focusedKind
                        isLargest: index === 0
                        maxBytes: breakdownTile.kinds.length > 0 ? Math.max(breakdownTile.kinds[0].bytes, 1) : 1
                        compact: breakdownTile.plan.compact
                        showsChange: breakdownTile.plan.showsChange
                        showsTrend: breakdownTile.plan.showsTrend
                        showsCount: breakdownTile.plan.showsCount
                        onFocusRequested: k => breakdownTile.focusedKind = k
                        onFocusReleased: k => { if (breakdownTile.focusedKind === k) breakdownTile.focusedKind = "" }
                        // A kind's row opens its largest files.
                        onPressed: k => kindSheet.kind = k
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
