import QtQuick
import QtQuick.Controls
import Quillmoor

// "What’s on your disk": the selected disk's indexed bytes by kind in the adaptive card frame. The
// small tile shows the total with its file count, the largest kind's share and a share bar of every
// kind; larger tiles a donut of every kind beside or above the list of the largest kinds, as many as
// the room holds. A row under the pointer (or a slice of the donut) focuses its kind for both; a
// press on a row, or Return or Space on a focused row, opens the kind's largest files in a popover
// standing at the list's leading edge, its arrow at the pressed row. Escape or a press outside closes
// it, and the keyboard goes back to the row.
AdaptiveTile {
    id: card
    property DiskCardsModel cards
    objectName: "breakdownCard"
    title: qsTr("What’s on your disk")
    subtitle: qsTr("Share of indexed storage")

    // The selected disk's indexed bytes by kind, largest first.
    readonly property var figures: cards ? cards.breakdown : ({})
    readonly property var kinds: figures.categories || []
    readonly property bool indexed: (figures.totalBytes || 0) >= 1
    // The kind under the pointer, in the list or on the donut ("": none). A row that loses the
    // pointer clears it only while it is still its own, so moving straight from one row to the next
    // leaves the next one focused.
    property string focusedKind: ""
    // The kind whose largest files the popover shows ("": closed) and the row it was opened from.
    property string openKind: ""
    property Item openRow: null

    function open(kind, row) {
        card.openRow = row
        card.openKind = kind
    }

    // Against about 30 days ago (the frame shows it on a large, wide or tall tile of 520 points or more).
    trailing: figures.hasChange ? provenance : null
    Component {
        id: provenance
        ProvenanceTag {
            objectName: "breakdownProvenance"
            confidence: "computed"
            note: qsTr("vs 30 days ago")
            compact: false
        }
    }
    figure: card.variant === "small" ? smallFigure : null
    Component {
        id: smallFigure
        TileFigure {
            objectName: "breakdownFigure"
            value: card.figures.totalText || ""
            caption: card.figures.filesCaption || ""
            variant: "small"
        }
    }
    mini: Component {
        Item {
            Column {
                objectName: "breakdownMini"
                width: parent.width
                anchors.bottom: parent.bottom
                spacing: 6
                Text {
                    visible: text.length > 0
                    width: parent.width
                    text: card.figures.miniLabel || ""
                    textFormat: Text.PlainText
                    color: Theme.textSecond
                    font.pixelSize: Theme.fontFootnote
                    font.weight: Font.Medium
                    elide: Text.ElideRight
                }
                MiniShareBar {
                    objectName: "miniShareBar"
                    width: parent.width
                    cards: card.cards
                    categories: card.kinds
                }
            }
        }
    }
    main: Component {
        Item {
            id: area
            // The donut's diameter, the rows the list holds and the columns they show.
            readonly property var plan: card.cards.breakdownPlan(card.kinds.length, width, height)
            readonly property bool beside: !plan.stacked
            Column {
                objectName: "breakdownPlaceholder"
                visible: !card.indexed
                anchors.centerIn: parent
                width: parent.width
                spacing: 4
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: qsTr("Not indexed yet")
                    color: Theme.textPrimary
                    font.pixelSize: Theme.fontCallout
                    font.weight: Font.DemiBold
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: qsTr("The breakdown appears once the first scan has finished.")
                    color: Theme.textSecond
                    font.pixelSize: Theme.fontFootnote
                }
            }
            DonutChartItem {
                id: donut
                objectName: "storageDonut"
                visible: card.indexed
                focusedSlice: card.focusedKind
                // The slice this donut focused last: leaving clears the focus only if it is still that.
                property string own: ""
                onFocusedSliceChanged: {
                    if (focusedSlice === card.focusedKind)
                        return // the list's focus, handed down
                    if (focusedSlice.length > 0) {
                        own = focusedSlice
                        card.focusedKind = focusedSlice
                    } else if (card.focusedKind === own) {
                        card.focusedKind = ""
                    }
                }
                // Side by side the whole stands centred in the area's height; stacked, the donut
                // is centred above the list.
                x: area.beside ? 0 : (area.width - width) / 2
                y: area.beside ? (area.height - height) / 2 : 0
                width: Math.max(0, area.plan.diameter)
                height: width
                slices: card.kinds.map(k => ({ id: k.id, label: k.label, value: k.bytes, detail: k.sizeText, hex: k.hex }))
                summary: card.figures.totalText || ""
                summaryCaption: card.figures.filesCaption || ""
                Accessible.role: Accessible.Chart
                Accessible.name: qsTr("Breakdown")
                Accessible.description: spokenValue
            }
            // The largest kinds, as many as the list's room holds; the others stay in the donut and
            // the share bar.
            Column {
                id: kindsColumn
                objectName: "largestKindsTile"
                visible: card.indexed
                x: area.beside ? area.plan.diameter + 24 : 0
                y: area.beside ? Math.max(0, (area.height - height) / 2) : area.plan.diameter + 16
                width: area.plan.listWidth
                spacing: 0
                readonly property var shown: card.kinds.slice(0, area.plan.rows)
                Repeater {
                    model: kindsColumn.shown
                    delegate: CategoryBar {
                        required property var modelData
                        required property int index
                        objectName: "breakdownRow:" + modelData.id
                        width: kindsColumn.width
                        height: area.plan.rowHeight
                        kind: modelData
                        focusedKind: card.focusedKind
                        isLargest: index === 0
                        maxBytes: card.kinds.length > 0 ? Math.max(card.kinds[0].bytes, 1) : 1
                        compact: area.plan.compact
                        showsChange: area.plan.showsChange
                        showsTrend: area.plan.showsTrend
                        showsCount: area.plan.showsCount
                        onFocusRequested: k => card.focusedKind = k
                        onFocusReleased: k => { if (card.focusedKind === k) card.focusedKind = "" }
                        onPressed: k => card.open(k, this)
                    }
                }
                // A kind's largest files, at the list's leading edge.
                KindFilesPopover {
                    id: popover
                    anchor: kindsColumn
                    row: card.openRow
                    kind: card.openKind
                    onDismissed: {
                        const row = card.openRow
                        card.openKind = ""
                        if (row)
                            row.forceActiveFocus()
                    }
                }
            }
        }
    }
}
