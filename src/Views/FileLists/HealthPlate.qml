import QtQuick
import QtQuick.Controls
import Quillmoor

// One plate of the "Worth a look" card: a badge with the reading's symbol, the count, the label and,
// when the plate is tall enough, the bytes and how the figure was obtained, over the plate's art.
// `plate` is a row of FileHealthCardModel.plates; `flags` its cell's {detailed, foot, tall}. The
// whole rounded plate takes the press (on release, whatever the time between); a plate that cannot
// be pressed reports nothing.
Item {
    id: root
    property var plate: ({})
    property int position: 0
    property var flags: ({ detailed: false, foot: false, tall: false })
    property bool dimmed: false
    property bool lit: false
    property bool opened: false
    signal entered()
    signal exited()
    signal pressed()

    readonly property bool tall: flags.tall === true
    readonly property bool detailed: flags.detailed === true
    readonly property bool foot: flags.foot === true
    readonly property bool showsFoot: detailed || foot || plate.hasStat !== true
    readonly property bool showsTag: (detailed || foot) && (plate.confidence || "").length > 0
    objectName: "healthPlate:" + (plate.reading || "")
    opacity: dimmed ? 0.7 : 1
    Accessible.role: plate.pressable ? Accessible.Button : Accessible.StaticText
    Accessible.name: (plate.value || "") + " " + (plate.label || "")

    HealthPlateItem {
        objectName: "healthPlateArt"
        anchors.fill: parent
        mini: root.plate.mini || "ring"
        payload: root.plate.payload || 0
        strength: root.plate.strength || 0.35
        cornerRadius: 18
    }
    Rectangle {
        anchors.fill: parent
        radius: 18
        color: Theme.withAlpha(Theme.wash, root.lit || root.opened ? 0.085 : 0.045)
        border.width: 1
        border.color: root.lit || root.opened ? Qt.alpha(Theme.accentInk, 0.55) : Theme.withAlpha(Theme.wash, 0.07)
        Behavior on color { enabled: Theme.animate; ColorAnimation { duration: 150; easing.type: Easing.OutQuad } }
    }

    Column {
        id: content
        readonly property real pad: root.tall ? 16 : 13
        x: pad; y: pad
        width: root.width - 2 * pad
        height: root.height - 2 * pad
        spacing: 8
        Item {
            width: parent.width
            height: badge.height
            Rectangle {
                id: badge
                width: root.tall ? 30 : 26; height: width; radius: width / 2
                color: Qt.alpha(Theme.accentInk, 0.15)
                border.width: 0.75
                border.color: Qt.alpha(Theme.accentInk, 0.3)
                Symbol { anchors.centerIn: parent; name: root.plate.symbol || ""; size: root.tall ? 14 : 12.5; weight: Font.DemiBold; color: Theme.accentInk }
            }
            Symbol {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                name: "chevron.right"; size: 10; weight: Font.Bold
                color: Theme.textSecond
                opacity: root.lit ? 1 : 0
            }
        }
        // The value drops to the plate's foot when it is detailed.
        Item {
            width: 1
            height: root.detailed ? Math.max(0, content.height - badge.height - valueText.height - labels.height - 3 * content.spacing) : 0
        }
        Text {
            id: valueText
            objectName: "healthPlateValue"
            width: parent.width
            text: root.plate.value || ""
            textFormat: Text.PlainText
            color: Theme.textPrimary
            font.pixelSize: root.tall ? 38 : 28
            font.weight: Font.Bold
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: Math.round(font.pixelSize * 0.7)
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Column {
            id: labels
            width: parent.width
            spacing: 2
            Text {
                width: parent.width
                text: root.plate.label || ""
                textFormat: Text.PlainText
                color: Theme.textSecond
                font.pixelSize: Theme.fontFootnote
                wrapMode: Text.Wrap
                maximumLineCount: root.detailed ? 3 : 2
                elide: Text.ElideRight
            }
            Row {
                visible: root.showsFoot
                height: root.detailed ? Math.max(16, implicitHeight) : implicitHeight
                spacing: 6
                Text {
                    objectName: "healthPlateDetail"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: text.length > 0
                    width: Math.min(implicitWidth, labels.width - (tag.visible ? tag.width + 6 : 0))
                    text: root.plate.detail || ""
                    textFormat: Text.PlainText
                    color: Theme.textSecond
                    opacity: 0.82
                    font.pixelSize: Theme.fontCaption
                    elide: Text.ElideRight
                }
                ProvenanceTag {
                    id: tag
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.showsTag && face.symbol !== undefined
                    confidence: root.plate.confidence || "exact"
                    compact: labels.width < 150
                }
            }
        }
    }

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: root.plate.pressable ? Qt.PointingHandCursor : Qt.ArrowCursor
        onEntered: root.entered()
        onExited: root.exited()
        onClicked: if (root.plate.pressable) root.pressed()
    }
    PlainToolTip {
        visible: (root.plate.help || "").length > 0 && hoverSpy.hovered
        text: root.plate.help || ""
    }
    HoverHandler { id: hoverSpy }
}
