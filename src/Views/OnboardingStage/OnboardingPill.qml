import QtQuick
import Quillmoor

// The small capsule label that heads a page's content. It lights up in the accent's colours as it
// rises past the stage's reading line (62 % down): its border brightens, a glow of four rings grows
// round it and its title turns light at the half-lit point. `symbol` names a symbol shown before
// the title; without one a small glowing dot is shown. `pageY` is where it sits on its page, as a
// share of the stage height. Screen readers read its title.
Item {
    id: pill
    objectName: "onboardingPill"
    property string symbol: ""
    property string title
    property real pageY: 0
    implicitWidth: row.implicitWidth + 12 + 15
    implicitHeight: 32
    Accessible.role: Accessible.StaticText
    Accessible.name: title

    StageLook { id: look; y: pill.pageY }

    StagePlate {
        objectName: "pillPlate"
        anchors.fill: parent
        anchors.margins: -18   // room for the widest ring
        margin: 18
        radius: -1
        fill: [Qt.rgba(1, 1, 1, 0.06), Qt.rgba(1, 1, 1, 0.02)]
        borderColor: Theme.firm(look.pillBorder, Theme.increasedContrast)
        rings: look.pillGlow
    }
    Row {
        id: row
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        Symbol {
            visible: pill.symbol.length > 0
            anchors.verticalCenter: parent.verticalCenter
            name: pill.symbol
            size: Theme.fontBody
            weight: Font.Medium
            color: look.ramp[4]
        }
        Item {
            visible: pill.symbol.length === 0
            anchors.verticalCenter: parent.verticalCenter
            width: 7
            height: 7
            GlowSpot {
                anchors.centerIn: parent
                width: 19
                height: 19
                color: Theme.withAlpha(look.ramp[3], 0.8)
            }
            Rectangle {
                objectName: "pillDot"
                anchors.fill: parent
                radius: 3.5
                color: look.ramp[4]
            }
        }
        Text {
            objectName: "pillTitle"
            anchors.verticalCenter: parent.verticalCenter
            text: pill.title
            textFormat: Text.PlainText
            font.pixelSize: Theme.fontCallout
            font.weight: Font.Medium
            color: look.lightTitle ? Qt.rgba(238 / 255, 230 / 255, 1, 1) : Theme.textSecond
        }
    }
}
