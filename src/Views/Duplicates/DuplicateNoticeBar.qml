import QtQuick
import Quillmoor

// The review's one notice under its toolbar: green for good news, amber for a warning, with detail
// lines folded out on request and a dismiss button. Texts are plain text (they carry file names).
Rectangle {
    id: bar
    objectName: "duplicatesNotice"
    property bool good: false
    property string text
    property var detail: []
    property bool showingDetail: false
    signal dismissed()

    readonly property color tint: good ? Theme.successTint : Theme.warningTint
    implicitHeight: column.implicitHeight + 16
    color: Theme.withAlpha(tint, 0.14)

    Column {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top; leftMargin: 12; rightMargin: 12; topMargin: 8 }
        spacing: 6
        Item {
            width: parent.width
            height: Math.max(noticeText.implicitHeight, 20)
            Symbol {
                id: mark
                anchors.verticalCenter: parent.verticalCenter
                name: bar.good ? "checkmark.circle.fill" : "exclamationmark.triangle.fill"
                size: 12
                weight: Font.DemiBold
                color: bar.tint
            }
            Text {
                id: noticeText
                objectName: "duplicatesNoticeText"
                anchors { left: mark.right; leftMargin: 9; right: detailButton.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                text: bar.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.textPrimary
                font.pixelSize: Theme.fontBody
                font.weight: Font.Medium
            }
            PlainTextButton {
                id: detailButton
                objectName: "duplicatesNoticeDetails"
                anchors { right: dismiss.left; rightMargin: 6; verticalCenter: parent.verticalCenter }
                visible: bar.detail.length > 0
                width: visible ? implicitWidth : 0
                text: bar.showingDetail ? qsTr("Hide details") : qsTr("Show details")
                onClicked: bar.showingDetail = !bar.showingDetail
            }
            CircleButton {
                id: dismiss
                objectName: "duplicatesNoticeDismiss"
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                symbol: "xmark"; size: 20; glyph: 9
                tint: Theme.textSecond
                label: qsTr("Dismiss")
                onClicked: bar.dismissed()
            }
        }
        Column {
            visible: bar.showingDetail
            leftPadding: 21
            spacing: 2
            width: parent.width
            Repeater {
                model: bar.showingDetail ? bar.detail : []
                delegate: Text {
                    required property string modelData
                    width: column.width - 21
                    text: modelData
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    color: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5) : Theme.textTertiary
                    font.pixelSize: Theme.fontFootnote
                }
            }
        }
    }
}
