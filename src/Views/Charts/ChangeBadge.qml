import QtQuick
import Quillmoor

// The direction and relative size of a change: an arrow (down-right for a loss, up-right otherwise)
// and the change's percent without its sign, on a faint capsule in the change's tone. A missing,
// non-finite or tiny percent shows the arrow alone.
Rectangle {
    id: badge
    property double bytes: 0
    property var percent: undefined
    readonly property bool showsPercent: typeof percent === "number" && isFinite(percent) && Math.abs(percent) >= 0.0001
    readonly property color tone: bytes < 0 ? ChartTone.fall : ChartTone.rise

    implicitWidth: row.implicitWidth + 12
    implicitHeight: row.implicitHeight + 4
    width: implicitWidth
    height: implicitHeight
    radius: height / 2
    color: Theme.withAlpha(tone, 0.14)
    Accessible.role: Accessible.StaticText
    Accessible.name: (bytes < 0 ? qsTr("Down") : qsTr("Up")) + (showsPercent ? " " + figure.text : "")

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 3
        Symbol {
            objectName: "badgeArrow"
            anchors.verticalCenter: parent.verticalCenter
            name: badge.bytes < 0 ? "arrow.down.right" : "arrow.up.right"
            size: 8.5
            weight: Font.Bold
            color: badge.tone
        }
        RollingText {
            id: figure
            visible: badge.showsPercent
            anchors.verticalCenter: parent.verticalCenter
            text: badge.showsPercent ? ChartTone.percent(Math.abs(badge.percent)) : ""
            color: badge.tone
            font.pixelSize: Theme.fontFootnote
            font.weight: Font.DemiBold
        }
    }
}
