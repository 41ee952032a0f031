import QtQuick
import QtQuick.Controls
import Quillmoor

// One card of the disk deck: the full face when it is the front card (title, tag, caption, the
// figure with its share pill, the meter and the footer), else the strip that peeks out above the card
// in front of it. A click on a card behind the front brings it forward (another disk's card selects
// that disk). On a short tile only the front card shows.
Item {
    id: face
    required property int index
    property var info: ({})
    property DiskDeckModel deck
    readonly property bool front: info.rank === 0
    // A short tile shows the front card alone, at the top of its frame, with nothing to click.
    property bool frontOnly: false
    objectName: "diskCard:" + (info.key || "")
    visible: front || !frontOnly
    x: frontOnly ? 0 : info.inset
    y: frontOnly ? 0 : info.top
    z: info.z
    width: parent.width - 2 * (frontOnly ? 0 : info.inset)
    height: 170
    Behavior on x { SpringAnimation { spring: 4; damping: 0.42; epsilon: 0.25 } }
    Behavior on y { SpringAnimation { spring: 4; damping: 0.42; epsilon: 0.25 } }
    Behavior on width { SpringAnimation { spring: 4; damping: 0.42; epsilon: 0.25 } }
    Accessible.role: front ? Accessible.StaticText : Accessible.Button
    Accessible.name: info.title + ", " + info.figure

    Rectangle {
        anchors.fill: parent
        radius: 16
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(0.16, 0.17, 0.21, 1) } // the drawn disk's own blue-grey face
            GradientStop { position: 1; color: Qt.rgba(0.09, 0.10, 0.13, 1) }
        }
        border.width: 1
        border.color: Theme.withAlpha(Theme.wash, face.front ? 0.14 : 0.08)
    }
    // Title row: symbol badge, title, tag; behind the front the figure closes the strip.
    Row {
        id: titleRow
        x: 14; y: face.front ? 12 : 7
        width: parent.width - 28
        spacing: 8
        Rectangle {
            visible: face.front
            width: 34; height: 26; radius: 8
            color: Theme.withAlpha(Theme.wash, 0.08)
            Symbol { anchors.centerIn: parent; name: face.info.symbol; size: 13; color: Theme.accentInk }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: face.info.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            width: Math.min(implicitWidth, titleRow.width - (face.front ? 44 : 0) - (face.info.tag.length > 0 ? 90 : 0) - (face.front ? 0 : 80))
            color: Theme.textPrimary
            font.pixelSize: face.front ? 15 : 12
            font.weight: Font.DemiBold
        }
        Rectangle {
            visible: face.info.tag.length > 0
            anchors.verticalCenter: parent.verticalCenter
            width: tagText.implicitWidth + 10; height: tagText.implicitHeight + 4; radius: height / 2
            color: Theme.withAlpha(Theme.wash, 0.08)
            Text {
                id: tagText
                anchors.centerIn: parent
                text: face.info.tag
                color: Theme.textSecond
                font.pixelSize: face.front ? 10 : 9
                font.letterSpacing: 0.8
                font.weight: Font.DemiBold
            }
        }
    }
    Text {
        visible: !face.front
        anchors.right: parent.right; anchors.rightMargin: 14
        y: 7
        text: face.info.figure
        textFormat: Text.PlainText
        color: Theme.textSecond
        font.pixelSize: Theme.fontBody
    }
    Column {
        visible: face.front
        x: 14; y: 48
        width: parent.width - 28
        spacing: 6
        Row {
            spacing: 6
            Text { text: face.info.caption; color: Theme.textTertiary; font.pixelSize: Theme.fontFootnote }
            ProvenanceTag { visible: face.info.computed; confidence: "computed"; note: qsTr("Used minus indexed"); compact: true }
            Text { visible: face.info.stale; text: qsTr("not read lately"); color: Theme.textTertiary; font.pixelSize: Theme.fontCaption }
        }
        Row {
            spacing: 8
            Text {
                objectName: "diskFigure"
                text: face.info.figure
                textFormat: Text.PlainText
                color: Theme.textPrimary
                font.pixelSize: Theme.fontLargeTitle
                font.weight: Font.Light
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 15
            }
            TilePill { visible: face.info.pill.length > 0; anchors.verticalCenter: parent.verticalCenter; text: face.info.pill }
        }
        StorageMeter {
            objectName: face.front ? "storageMeter" : ""
            width: parent.width
            height: 14
            fraction: face.info.fraction
            segments: face.info.segments
            showsSegments: face.info.segments.length > 0
            showsReadout: face.info.segments.length > 0
            total: face.info.total
        }
        // The footer and, at the meter's end, the disk's total. A footer too long for the room beside
        // the total (free space and the root's reserve on a narrow card) is cut short with an ellipsis
        // rather than run under it, and reads whole in a tooltip.
        Item {
            width: parent.width; height: 14
            Text {
                id: footerLine
                objectName: face.front ? "diskFooter" : ""
                width: parent.width - totalLine.implicitWidth - 8
                text: face.info.footer
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Theme.textSecond
                font.pixelSize: Theme.fontFootnote
                HoverHandler { id: footerHover; enabled: footerLine.truncated }
                PlainToolTip { visible: footerHover.hovered && footerLine.truncated; text: footerLine.text }
            }
            Text {
                id: totalLine
                objectName: face.front ? "diskFooterTotal" : ""
                anchors.right: parent.right
                text: face.info.totalText
                color: Theme.textTertiary
                font.pixelSize: Theme.fontFootnote
            }
        }
    }
    MouseArea {
        id: tipOwner
        anchors.fill: parent
        enabled: !face.front
        cursorShape: Qt.PointingHandCursor
        hoverEnabled: true
        onClicked: face.deck.bringToFront(face.info.key)
        PlainToolTip {
            visible: tipOwner.containsMouse && !face.front
            delay: 700
            text: face.info.title
        }
    }
}
