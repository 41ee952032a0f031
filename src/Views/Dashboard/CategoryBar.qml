import QtQuick
import QtQuick.Controls
import Quillmoor

// One kind's row of the breakdown list: its symbol on a disc and its name, then (unless compact) its
// size bar, file count, 30-day sparkline and change badge, then its size and its share pill. Columns
// a kind has nothing for stay as clear boxes, so the rows line up. The row reports the pointer into
// the card's shared focus: entering sets it to this kind, leaving clears it only while it still holds
// this kind, so moving straight to the next row leaves the next one focused. A click, or Return or
// Space once Tab has reached the row, reports `pressed`.
Item {
    id: bar
    property var kind: ({})       // one entry of the model's breakdown categories
    property string focusedKind: "" // the card's focused kind ("": none)
    property bool isLargest: false
    property double maxBytes: 1
    property bool compact: false
    property bool showsChange: false
    property bool showsTrend: false
    property bool showsCount: false
    signal focusRequested(string kind)
    signal focusReleased(string kind)
    signal pressed(string kind)

    readonly property bool isFocused: focusedKind.length > 0 && focusedKind === kind.id
    readonly property bool highlighted: focusedKind.length > 0 ? isFocused : isLargest
    readonly property color tint: Theme.categoryColor(kind.hex || 0)
    readonly property color tertiary: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5) : Theme.textTertiary
    readonly property real gap: compact ? 6 : 12

    opacity: focusedKind.length === 0 || isFocused ? 1 : 0.5
    Behavior on opacity { enabled: Theme.animate; NumberAnimation { duration: 150 } }
    Accessible.role: Accessible.Button
    Accessible.onPressAction: bar.pressed(bar.kind.id)
    Accessible.name: kind.help || ""
    PlainToolTip {
        visible: hover.hovered && (bar.kind.help || "").length > 0
        delay: 800
        text: bar.kind.help || ""
    }

    GlassRowPlate {
        objectName: "categoryPlate"
        anchors.fill: parent
        anchors.topMargin: bar.compact ? 1.5 : 3
        anchors.bottomMargin: bar.compact ? 1.5 : 3
        lit: bar.highlighted
        hovering: bar.isFocused
        corner: bar.compact ? 10 : 12
    }
    // Name on the left, size and share pill on the right, the middle columns between.
    Item {
        id: row
        x: bar.compact ? 4 : 8
        width: bar.width - 2 * x
        height: bar.height
        // The symbol on its disc and the name.
        Row {
            id: name
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            // Compact: as wide as the name needs, measured apart from the label (a width bound to the
            // label's own implicit width lays the eliding label out again within its own layout, a
            // binding loop). Never a width binding that yields undefined to reset it: Qt 6.4 keeps
            // such a binding alive after its item is gone, with the engine's records behind it.
            width: bar.compact ? 22 + spacing + label.width : 112
            Item {
                width: 22; height: 22
                anchors.verticalCenter: parent.verticalCenter
                Rectangle {
                    anchors.fill: parent
                    radius: width / 2
                    color: Theme.withAlpha(bar.tint, bar.highlighted ? 0.22 : 0.14)
                    border.width: 1
                    border.color: Theme.withAlpha(bar.tint, bar.highlighted ? 0.5 : 0.28)
                }
                Symbol { anchors.centerIn: parent; name: bar.kind.symbol || ""; size: 11.5; weight: Font.Medium; color: bar.tint }
            }
            // Compact: its text's advance or its ink, the wider (an overhanging last glyph would
            // otherwise elide the name).
            Text {
                id: label
                objectName: "categoryLabel"
                anchors.verticalCenter: parent.verticalCenter
                width: bar.compact ? Math.ceil(Math.max(nameMetrics.advanceWidth, nameMetrics.boundingRect.x + nameMetrics.boundingRect.width)) : 112 - 30
                text: bar.kind.label || ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Theme.textPrimary
                font.pixelSize: Theme.fontBody
                font.weight: bar.isFocused ? Font.DemiBold : Font.Medium
            }
        }
        TextMetrics { id: nameMetrics; font: label.font; text: label.text }
        // The size bar, count, sparkline and change badge (none when compact: a flexible gap).
        Row {
            id: middle
            anchors.verticalCenter: parent.verticalCenter
            x: name.width + bar.gap
            width: Math.max(sizeText.x - bar.gap - x, 4)
            spacing: bar.gap
            readonly property real fixed: (bar.showsCount ? 66 + spacing : 0) + (bar.showsTrend ? 56 + spacing : 0)
                                          + (bar.showsChange ? 64 + spacing : 0)
            ValueBarItem {
                objectName: "categorySizeBar"
                visible: !bar.compact
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(middle.width - middle.fixed, 0)
                height: 10
                fraction: bar.maxBytes >= 1 ? (bar.kind.bytes || 0) / bar.maxBytes : 0
                tintHex: bar.kind.hex || 0
                highlighted: bar.isFocused
            }
            Text {
                objectName: "categoryCount"
                visible: !bar.compact && bar.showsCount
                anchors.verticalCenter: parent.verticalCenter
                width: 66
                horizontalAlignment: Text.AlignRight
                text: bar.kind.countText || ""
                color: bar.tertiary
                font.pixelSize: Theme.fontFootnote
            }
            Item {
                objectName: "categoryTrend"
                visible: !bar.compact && bar.showsTrend
                anchors.verticalCenter: parent.verticalCenter
                width: 56; height: 20
                Accessible.ignored: true
                MiniLine {
                    objectName: "categorySparkline"
                    anchors.fill: parent
                    visible: bar.kind.sparkline === true
                    // The readings of the last 30 days.
                    values: visible ? bar.kind.trend.slice(-bar.kind.trendLast) : []
                    tintHex: bar.kind.hex || 0
                }
            }
            Item {
                objectName: "categoryChange"
                visible: !bar.compact && bar.showsChange
                anchors.verticalCenter: parent.verticalCenter
                width: 64; height: 20
                ChangeBadge {
                    id: tipOwner
                    objectName: "categoryChangeBadge"
                    visible: bar.kind.change === true
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    bytes: bar.kind.changeBytes || 0
                    percent: bar.kind.changePercent
                    PlainToolTip {
                        visible: badgeHover.hovered
                        text: bar.kind.changeHelp || ""
                    }
                    HoverHandler { id: badgeHover }
                }
            }
        }
        Text {
            id: sizeText
            objectName: "categorySize"
            anchors.verticalCenter: parent.verticalCenter
            anchors.right: pill.left
            anchors.rightMargin: bar.gap
            width: bar.compact ? 66 : 76
            horizontalAlignment: Text.AlignRight
            text: bar.kind.sizeText || ""
            color: Theme.textPrimary
            font.pixelSize: Theme.fontBody
            font.weight: Font.DemiBold
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 8
        }
        // The share pill: filled and semibold on the highlighted row.
        Item {
            id: pill
            anchors.verticalCenter: parent.verticalCenter
            anchors.right: parent.right
            width: bar.compact ? 48 : 56
            height: shareText.implicitHeight + 6
            Rectangle {
                objectName: "categorySharePill"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: shareText.implicitWidth + (bar.highlighted ? 16 : 0)
                height: shareText.implicitHeight + (bar.highlighted ? 6 : 0)
                radius: height / 2
                color: Theme.withAlpha(Theme.accent, bar.highlighted ? 0.18 : 0)
                Text {
                    id: shareText
                    objectName: "categoryShare"
                    anchors.centerIn: parent
                    text: bar.kind.shareText || ""
                    color: bar.highlighted ? Theme.accentInk : Theme.textSecond
                    font.pixelSize: Theme.fontBody // 11.5 rounded: pixel sizes are whole
                    font.weight: bar.highlighted ? Font.DemiBold : Font.Normal
                }
            }
        }
    }
    HoverHandler {
        id: hover
        onHoveredChanged: hovered ? bar.focusRequested(bar.kind.id) : bar.focusReleased(bar.kind.id)
    }
    // A click opens the kind's files whatever the time between press and release.
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: bar.pressed(bar.kind.id)
    }
    // From the keyboard: Tab reaches the row (and focuses its kind), Return or Space opens it.
    activeFocusOnTab: true
    onActiveFocusChanged: activeFocus ? bar.focusRequested(bar.kind.id) : bar.focusReleased(bar.kind.id)
    Keys.onReturnPressed: bar.pressed(bar.kind.id)
    Keys.onEnterPressed: bar.pressed(bar.kind.id)
    Keys.onSpacePressed: bar.pressed(bar.kind.id)
    Rectangle {
        objectName: "categoryFocusRing"
        visible: bar.activeFocus
        anchors.fill: parent
        anchors.topMargin: bar.compact ? 1.5 : 3
        anchors.bottomMargin: bar.compact ? 1.5 : 3
        radius: bar.compact ? 10 : 12
        color: "transparent"
        border.width: 2
        border.color: Theme.accentInk
    }
}
