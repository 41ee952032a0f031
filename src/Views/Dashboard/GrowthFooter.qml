import QtQuick
import QtQuick.Controls.Basic
import Quillmoor

// The rows under the storage chart, each only when it has something: since when the sources count,
// the growth sources (up to three chips: a small horizon with a sun that rises with growth and sinks
// with shrinkage, the kind, the signed change and the file count), the history's sentence, the
// 30-day projection with its "estimated" tag, and the outliers left out. All texts are plain text.
Column {
    id: footer
    property var rows: ({})
    property bool across: false
    readonly property var sources: rows.sources || []
    spacing: 12
    objectName: "growthFooter"

    Text {
        visible: text.length > 0
        width: footer.width
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        text: footer.rows.baseline || ""
        color: Theme.textTertiary
        font.pixelSize: Theme.fontCaption
    }
    Flow {
        objectName: "growthSources"
        visible: footer.sources.length > 0
        width: footer.width
        spacing: 8
        flow: Flow.LeftToRight
        Item {
            // The column form puts each chip on its own line under the caption.
            width: footer.across ? caption.implicitWidth : footer.width
            height: 22
            Text {
                id: caption
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Growth sources")
                color: Theme.textTertiary
                font.pixelSize: Theme.fontCaption
                font.weight: Font.Medium
            }
        }
        Repeater {
            model: footer.sources
            delegate: Rectangle {
                id: chip
                required property var modelData
                objectName: "growthSourceChip"
                width: chipRow.implicitWidth + 8
                height: 22
                radius: 11
                color: Theme.withAlpha(Theme.wash, 0.05)
                clip: true
                Row {
                    id: chipRow
                    spacing: 5
                    anchors.verticalCenter: parent.verticalCenter
                    Item {
                        width: 30; height: 22
                        // Horizon at 0.65 of the height; a growing source's sun stands higher the
                        // larger its share, a shrinking one sinks below as a dim dot.
                        Rectangle { y: 14.3; width: 30; height: 1.5; color: Theme.withAlpha(Theme.accent, 0.5) }
                        Rectangle {
                            readonly property real cy: chip.modelData.growing ? 14.3 - (chip.modelData.share * 6.3 + 4) : 18.3
                            width: chip.modelData.growing ? 8 : 6; height: width; radius: width / 2
                            x: 15 - width / 2; y: cy - height / 2
                            color: chip.modelData.growing ? Theme.withAlpha(Theme.accent, 0.4 + 0.6 * chip.modelData.share)
                                                          : Qt.rgba(0.3, 0.3, 0.35, 0.7) // a quiet dot, bluer than the text greys
                        }
                    }
                    Symbol { anchors.verticalCenter: parent.verticalCenter; name: chip.modelData.symbol; size: 10; color: "#" + ("000000" + chip.modelData.hex.toString(16)).slice(-6) }
                    Text { anchors.verticalCenter: parent.verticalCenter; text: chip.modelData.label; textFormat: Text.PlainText; color: Theme.textSecond; font.pixelSize: Theme.fontCaption; font.weight: Font.Medium }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: chip.modelData.bytesText
                        textFormat: Text.PlainText
                        color: chip.modelData.growing ? ChartTone.rise : ChartTone.fall
                        font.pixelSize: Theme.fontCaption; font.weight: Font.DemiBold
                    }
                    Text {
                        visible: text.length > 0
                        anchors.verticalCenter: parent.verticalCenter
                        text: chip.modelData.filesText
                        textFormat: Text.PlainText
                        color: Theme.textTertiary
                        font.pixelSize: Theme.fontCaption
                    }
                }
                HoverHandler { id: chipHover }
                PlainToolTip {
                    visible: chipHover.hovered && chip.modelData.help.length > 0
                    text: chip.modelData.help
                }
            }
        }
    }
    Column {
        visible: (footer.rows.insightText || "").length > 0
        width: footer.width
        spacing: 2
        Text { width: parent.width; wrapMode: Text.Wrap; textFormat: Text.PlainText; text: footer.rows.insightText || ""; color: Theme.textPrimary; font.pixelSize: Theme.fontBody; font.weight: Font.Medium }
        Text { width: parent.width; wrapMode: Text.Wrap; textFormat: Text.PlainText; text: footer.rows.insightDetail || ""; color: Theme.textTertiary; font.pixelSize: Theme.fontCaption }
    }
    Row {
        visible: (footer.rows.projection || "").length > 0
        width: footer.width
        spacing: 8
        Text {
            objectName: "growthProjection"
            width: parent.width - tag.width - 8
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: footer.rows.projection || ""
            color: Theme.textTertiary
            font.pixelSize: Theme.fontFootnote
        }
        ProvenanceTag { id: tag; confidence: "estimated" }
    }
    Text {
        visible: text.length > 0
        text: footer.rows.outliers || ""
        textFormat: Text.PlainText
        color: Theme.textTertiary
        font.pixelSize: Theme.fontCaption
        HoverHandler { id: outlierHover }
        PlainToolTip {
            visible: outlierHover.hovered
            text: footer.rows.outliersHelp || ""
        }
    }
}
