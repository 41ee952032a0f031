import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Quillmoor

// One tab of the control panel's tab bar: the section's symbol (pulsing while `busy`), its title
// and an optional count badge, on a capsule that is accent-soft while the section shows. The Shelf
// tab (`takesDrops`) is also a drop target for local files: it answers a copy, never a move, and
// refuses a drag without a local file or a shelf to put it on.
T.AbstractButton {
    id: tab
    property string section           // details, shelf, operations
    property bool isOn: false
    property int badge: -1            // -1: no badge
    property bool busy: false
    property bool takesDrops: false
    property var acceptsDrop: function(urls) { return false }
    signal tapped(int modifiers)
    signal dropped(var urls)

    property bool targeted: false
    readonly property string title: section === "details" ? qsTr("Details")
                                  : section === "shelf" ? qsTr("Shelf") : qsTr("Operations")
    readonly property string symbolName: section === "details" ? (isOn ? "info.circle.fill" : "info.circle")
                                       : section === "shelf" ? (isOn ? "tray.full.fill" : "tray")
                                       : "clock.arrow.circlepath"
    readonly property string help: section === "shelf"
        ? qsTr("Collect files here, then act on them somewhere else. Drop files on this tab to add them.")
        : qsTr("Click to show only this. Ctrl-click to show it alongside the rest.")
    readonly property color tertiary: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5) : Theme.textTertiary

    implicitWidth: row.implicitWidth + 16
    implicitHeight: 24
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    checkable: false
    Accessible.role: Accessible.PageTab
    Accessible.name: badge >= 0 ? title + ", " + badge : title
    Accessible.selected: isOn
    Accessible.description: help
    ToolTipSlot {
        shown: tab.hovered && !tab.targeted
        text: tab.help
        delay: 700
    }

    // A click passes the modifiers held at that moment (Ctrl adds to the stack); so do Space and
    // Return from the keyboard.
    MouseArea {
        objectName: "tabClick"
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        onClicked: (mouse) => tab.tapped(mouse.modifiers)
    }
    Keys.onSpacePressed: (event) => tab.tapped(event.modifiers)
    Keys.onReturnPressed: (event) => tab.tapped(event.modifiers)

    background: Item {
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            visible: !tab.targeted
            color: tab.isOn ? Theme.accentSoft : tab.hovered ? Theme.controlHover : "transparent"
            Behavior on color { enabled: Theme.animate; ColorAnimation { duration: Theme.motionSelect } }
        }
        SurfaceShape {
            anchors.fill: parent
            radius: -1
            visible: tab.targeted
            fill: Theme.accentBand
            opacity: 0.22
        }
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            visible: tab.targeted
            color: "transparent"
            border.width: 1
            border.color: Theme.withAlpha(Theme.accentInk, 0.65)
        }
        Rectangle {
            anchors.fill: parent
            anchors.margins: -2
            radius: height / 2
            color: "transparent"
            border.width: 2
            border.color: Theme.focusRing
            visible: tab.visualFocus
        }
    }
    contentItem: Item {
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 4
            Symbol {
                id: glyph
                objectName: "tabSymbol"
                anchors.verticalCenter: parent.verticalCenter
                name: tab.symbolName
                size: 11
                weight: Font.Medium
                color: tab.isOn ? Theme.accentInk : tab.hovered ? Theme.textPrimary : tab.tertiary
                // The busy pulse is driven by the work itself, whatever the motion setting; it
                // pauses while another window is active.
                SequentialAnimation on opacity {
                    running: tab.busy && tab.Window.active
                    loops: Animation.Infinite
                    alwaysRunToEnd: false
                    NumberAnimation { from: 1; to: 0.35; duration: 600; easing.type: Easing.InOutQuad }
                    NumberAnimation { from: 0.35; to: 1; duration: 600; easing.type: Easing.InOutQuad }
                }
                Connections {
                    target: tab
                    function onBusyChanged() { if (!tab.busy) glyph.opacity = 1 }
                }
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: tab.title
                textFormat: Text.PlainText
                font.pixelSize: Theme.fontBody
                font.weight: tab.isOn ? Font.DemiBold : Font.Medium
                color: tab.isOn ? Theme.textPrimary : tab.hovered ? Theme.textSecond : tab.tertiary
            }
            Rectangle {
                objectName: "tabBadge"
                visible: tab.badge >= 0
                anchors.verticalCenter: parent.verticalCenter
                width: badgeText.implicitWidth + 8
                height: badgeText.implicitHeight + 2
                radius: height / 2
                color: tab.isOn ? "transparent" : Theme.controlHover
                SurfaceShape {
                    anchors.fill: parent
                    radius: -1
                    visible: tab.isOn
                    fill: Theme.accentFill
                }
                Text {
                    id: badgeText
                    anchors.centerIn: parent
                    text: tab.badge.toString()
                    textFormat: Text.PlainText
                    font.pixelSize: Theme.fontCaption
                    font.weight: Font.Medium
                    color: tab.isOn ? Theme.accentContrast : Theme.textSecond
                }
            }
        }
    }

    DropArea {
        objectName: "tabDrop"
        anchors.fill: parent
        enabled: tab.takesDrops
        keys: ["text/uri-list"]
        onEntered: (drag) => {
            if (!tab.acceptsDrop(drag.urls)) {
                drag.accepted = false
                return
            }
            drag.accept(Qt.CopyAction)
            tab.targeted = true
        }
        onExited: tab.targeted = false
        onDropped: (drop) => {
            tab.targeted = false
            if (!tab.acceptsDrop(drop.urls)) {
                drop.accepted = false
                return
            }
            tab.dropped(drop.urls)
            drop.accept(Qt.CopyAction)
        }
    }
}
