import QtQuick
import Quillmoor

// The leading icon of a sidebar row: the symbol at 13 points, medium, in the tint while the row is
// active and in secondary text otherwise, centred in 22 x 22.
Item {
    property string symbol
    property color tint: Theme.accentInk
    property bool active: false

    implicitWidth: 22
    implicitHeight: 22
    Accessible.ignored: true

    Symbol {
        anchors.centerIn: parent
        name: parent.symbol
        size: 13
        weight: Font.Medium
        color: parent.active ? parent.tint : Theme.secondaryText
    }
}
