import QtQuick
import Quillmoor

// One promise of the privacy page on the stage's glass: an accent symbol tile, a title and a
// sentence, filling the width it is given.
OnboardingGlass {
    id: card
    property string symbol
    property string title
    property string text
    property var ramp: []
    readonly property color tint: ramp.length > 3 ? ramp[3] : Theme.accent
    radius: 20
    pageY: 0.7
    Item {
        implicitWidth: card.width
        implicitHeight: Math.max(40, words.implicitHeight) + 32
        GlowSpot {
            x: 20 - 15
            y: 16 - 15
            width: 70
            height: 70
            color: Theme.withAlpha(card.tint, 0.45)
        }
        Rectangle {
            x: 20
            y: 16
            width: 40
            height: 40
            radius: 12
            gradient: Gradient {
                GradientStop { position: 0; color: Theme.withAlpha(card.tint, 0.22) }
                GradientStop { position: 1; color: Theme.withAlpha(card.tint, 0.06) }
            }
            border.width: 1
            border.color: Theme.withAlpha(card.tint, 0.3)
            Symbol {
                anchors.centerIn: parent
                name: card.symbol
                size: 17
                weight: Font.Medium
                color: card.ramp.length > 4 ? card.ramp[4] : Theme.textPrimary
            }
        }
        Column {
            id: words
            x: 20 + 40 + 16
            y: 16
            width: parent.width - x - 20
            spacing: 5
            Text {
                width: parent.width
                text: card.title
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: Theme.textPrimary
            }
            Text {
                width: parent.width
                text: card.text
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                font.pixelSize: 12
                color: Theme.textSecond
            }
        }
    }
}
