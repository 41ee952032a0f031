import QtQuick
import Quillmoor

// Stands in a slot of the main window until the view that belongs there is built: a plain pane
// surface with the view's name. `role` picks the pane colours ("sidebar", "content", "inspector");
// "bar" draws a flat strip for the transport and status bars.
Item {
    id: placeholder
    property string title: ""
    property string role: "content"
    property real radius: role === "bar" ? 0 : 12

    Accessible.role: Accessible.Pane
    Accessible.name: title

    PaneCardSurface {
        visible: placeholder.role !== "bar"
        anchors.fill: parent
        radius: placeholder.radius
        role: placeholder.role === "bar" ? "content" : placeholder.role
    }
    Rectangle {
        visible: placeholder.role === "bar"
        anchors.fill: parent
        color: Theme.withAlpha(Theme.bar, 0.9)
        Rectangle { anchors.left: parent.left; anchors.right: parent.right; height: 1; color: Theme.firmEdgeSubtle }
    }
    Text {
        anchors.centerIn: parent
        text: placeholder.title
        textFormat: Text.PlainText
        color: Theme.tertiaryText
        font.pixelSize: placeholder.role === "bar" ? 11 : 13
        font.weight: Font.Medium
    }
}
