import QtQuick
import Quillmoor

// The strip along the window's trailing edge while files are dragged out of the folder view: drop
// them here to put them on the active shelf. Reaching its outer 96 points opens the control panel
// on the Shelf section (then the whole 150-point strip takes the drop); a "Shelf" chip shows while
// the section is not on screen. The root view removes it when the drag ends.
Item {
    id: strip
    objectName: "shelfStrip"
    property real depth: 150
    property real closedCatch: 96
    property bool targeted: false
    readonly property bool shelfShowing: target.shelfShowing

    implicitWidth: depth
    width: depth
    Accessible.role: Accessible.Pane
    Accessible.name: qsTr("Drop here to put the files on the shelf")

    onTargetedChanged: if (targeted && !shelfShowing) target.revealShelf()

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: "transparent" }
            GradientStop { position: 0.45; color: Theme.withAlpha(Theme.accent, 0.02) }
            GradientStop { position: 1; color: Theme.withAlpha(Theme.accent, 0.08) }
        }
    }

    Item {
        id: chip
        objectName: "shelfStripChip"
        visible: !strip.shelfShowing
        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        width: chipRow.implicitWidth + 24
        height: chipRow.implicitHeight + 14
        ElevationShadow { anchors.fill: parent; radius: -1; level: Theme.elevationFloatingSmall }
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: Theme.floating
            border.width: 1
            border.color: Theme.withAlpha(Theme.accentInk, 0.5)
        }
        Row {
            id: chipRow
            anchors.centerIn: parent
            spacing: 6
            Symbol { name: "tray.and.arrow.down"; size: 12; weight: Font.DemiBold; color: Theme.accentInk; anchors.verticalCenter: parent.verticalCenter }
            Text { text: qsTr("Shelf"); font.pixelSize: Theme.fontBody; font.weight: Font.DemiBold; color: Theme.accentInk; anchors.verticalCenter: parent.verticalCenter }
        }
    }

    ShelfDropTarget { id: target }
    property DragEndWatch dragEnd: DragEndWatch { onEnded: strip.targeted = false }

    DropArea {
        id: zone
        objectName: "shelfStripZone"
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: strip.shelfShowing ? strip.depth : strip.closedCatch
        keys: ["text/uri-list"]
        onEntered: (drag) => {
            if (!target.takes(drag.urls)) {
                drag.accepted = false
                return
            }
            drag.accept(Qt.CopyAction)
            strip.targeted = true
        }
        onExited: strip.targeted = false
        onDropped: (drop) => {
            strip.targeted = false
            if (!target.drop(drop.urls)) {
                drop.accepted = false
                return
            }
            drop.accept(Qt.CopyAction)
        }
    }
}
