import QtQuick
import Quillmoor

// The tour card's capsule button: filled (Next, Done: the accent fill, its symbol after the title) or
// outlined (Back: its symbol before the title), 30 high. Tab reaches it; focused, it shows the focus
// halo and takes Return and Space.
Item {
    id: pill
    property string title
    property string symbol
    property bool filled: false
    readonly property Item control: loader.item
    signal clicked()

    implicitWidth: loader.item ? loader.item.implicitWidth : 0
    implicitHeight: 30
    activeFocusOnTab: false

    Component {
        id: filledButton
        PrimaryButton {
            implicitHeight: 30
            horizontalPadding: 14
            contentItem: Row {
                spacing: 5
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: pill.title
                    textFormat: Text.PlainText
                    font.pixelSize: Theme.fontBody
                    font.weight: Font.DemiBold
                    color: Theme.accentContrast
                }
                Symbol {
                    anchors.verticalCenter: parent.verticalCenter
                    name: pill.symbol
                    size: Theme.fontFootnote - 1
                    weight: Font.Bold
                    color: Theme.accentContrast
                }
            }
        }
    }
    Component {
        id: outlinedButton
        SecondaryButton {
            implicitHeight: 30
            horizontalPadding: 11
            contentItem: Row {
                spacing: 5
                Symbol {
                    anchors.verticalCenter: parent.verticalCenter
                    name: pill.symbol
                    size: Theme.fontFootnote - 1
                    weight: Font.Bold
                    color: Theme.textPrimary
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: pill.title
                    textFormat: Text.PlainText
                    font.pixelSize: Theme.fontBody
                    font.weight: Font.DemiBold
                    color: Theme.textPrimary
                }
            }
        }
    }
    Loader {
        id: loader
        anchors.fill: parent
        sourceComponent: pill.filled ? filledButton : outlinedButton
        onLoaded: {
            item.objectName = pill.objectName + "Control"
            item.text = Qt.binding(() => pill.title)
            item.Accessible.name = Qt.binding(() => pill.title)
            item.clicked.connect(pill.clicked)
        }
    }
    // Keyboard focus shows: a halo round the capsule.
    Rectangle {
        anchors.fill: parent
        anchors.margins: -3
        radius: height / 2
        color: "transparent"
        border.width: 2
        border.color: Theme.focusRing
        visible: loader.item !== null && loader.item.visualFocus
    }
}
