import QtQuick
import Quillmoor

// Stands in for a section whose view comes later (Details, Shelf): its name and a line saying so.
Item {
    property string title
    property string symbol
    EmptyStateView {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        compact: true
        symbol: parent.symbol
        title: parent.title
        message: qsTr("This section is on its way.")
    }
}
