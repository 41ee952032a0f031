import QtQuick
import Quillmoor

// The theme swatch and the brand mark.
Rectangle {
    color: Theme.base
    implicitWidth: row.implicitWidth + 40
    implicitHeight: row.implicitHeight + 40

    Row {
        id: row
        x: 20
        y: 20
        spacing: 28
        ThemeSwatch {
            unit: 2
            width: 320
            height: 180
        }
        Column {
            spacing: 14
            anchors.verticalCenter: parent.verticalCenter
            Row {
                spacing: 18
                BrandMark { width: 72; height: 72 }
                BrandMark { width: 40; height: 40; anchors.verticalCenter: parent.verticalCenter }
                BrandMark { width: 24; height: 24; color: Theme.textPrimary; anchors.verticalCenter: parent.verticalCenter }
                Rectangle {
                    width: 40; height: 40; radius: 10
                    color: Theme.panelRaised
                    anchors.verticalCenter: parent.verticalCenter
                    Symbol { anchors.centerIn: parent; name: "command"; size: 20; color: Theme.violetGlow }
                }
            }
            Text {
                text: "Brand mark in the brand tint, plain, and the command symbol"
                textFormat: Text.PlainText
                color: Theme.tertiaryText
                font.pixelSize: 11
            }
        }
    }
}
