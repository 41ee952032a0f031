import QtQuick
import QtQuick.Controls.Basic
import Quillmoor

// The support address in a capsule: a click copies it and shows "Copied" for 2 s. The capsule keeps
// its width in both states.
AbstractButton {
    id: pill
    objectName: "copyAddressPill"
    property bool copied: false
    readonly property string address: SupportLinks.mailAddress
    property bool reduceMotion: false

    readonly property color textPrimary: Theme.textPrimary
    readonly property color textTertiary: Theme.increasedContrast ? Theme.tertiaryText : Theme.textTertiary
    readonly property color accentInk: Theme.accentInk
    readonly property color accentSoft: Theme.accentSoft

    implicitHeight: 28
    implicitWidth: sizer.implicitWidth + 18 + 24
    hoverEnabled: true
    font.pixelSize: Theme.fontBody
    font.weight: Font.Medium

    PlainToolTip {
        visible: pill.hovered && !pill.copied
        delay: 600
        text: qsTr("Copy the address")
    }
    Accessible.name: address
    Accessible.description: qsTr("Copies the address")

    function copy() {
        SupportLinks.copyAddress()
        copied = true
        resetTimer.restart()
    }
    onClicked: copy()
    FocusRing { spread: 2; radius: height / 2 + 2 }

    Timer {
        id: resetTimer
        interval: 2000
        onTriggered: pill.copied = false
    }

    background: Rectangle {
        radius: height / 2
        color: pill.copied ? pill.accentSoft : (pill.hovered ? Theme.pressed : Theme.control)
        border.width: 1
        border.color: pill.copied ? Theme.withAlpha(pill.accentInk, 0.5) : Theme.firmEdgeDefault
        Behavior on color { enabled: !pill.reduceMotion; ColorAnimation { duration: 180 } }
    }

    contentItem: Item {
        Text {
            id: sizer
            anchors.centerIn: parent
            opacity: 0
            text: pill.address
            font: pill.font
            textFormat: Text.PlainText
        }
        Row {
            id: normal
            anchors.centerIn: parent
            spacing: 6
            opacity: pill.copied ? 0 : 1
            scale: pill.copied ? 0.85 : 1
            Behavior on opacity { enabled: !pill.reduceMotion; NumberAnimation { duration: 200 } }
            Behavior on scale { enabled: !pill.reduceMotion; NumberAnimation { duration: 200; easing.type: Easing.OutBack } }
            Item {
                width: 12; height: 12
                anchors.verticalCenter: parent.verticalCenter
                Symbol { anchors.centerIn: parent; name: "doc.on.doc"; size: 10.5; weight: Font.Medium; color: pill.textTertiary }
            }
            Text {
                text: pill.address
                color: pill.textPrimary
                font: pill.font
                textFormat: Text.PlainText
            }
        }
        Row {
            objectName: "copiedRow"
            anchors.centerIn: parent
            spacing: 6
            opacity: pill.copied ? 1 : 0
            scale: pill.copied ? 1 : 0.85
            Behavior on opacity { enabled: !pill.reduceMotion; NumberAnimation { duration: 200 } }
            Behavior on scale { enabled: !pill.reduceMotion; NumberAnimation { duration: 200; easing.type: Easing.OutBack } }
            Rectangle {
                width: 13; height: 13; radius: 6.5
                anchors.verticalCenter: parent.verticalCenter
                color: pill.accentInk
                Text { anchors.centerIn: parent; text: "\u2713"; color: Theme.onAccent; font.pixelSize: 9; font.bold: true } // a one-off: the check mark drawn to fit its 13 px badge
            }
            Text {
                text: qsTr("Copied")
                color: pill.accentInk
                font: pill.font
                textFormat: Text.PlainText
            }
        }
    }
}
