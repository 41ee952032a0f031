import QtQuick
import Quillmoor

// The round toolbar button that shows or hides the window's control panel, lit with the accent ink
// while the panel is open. The toolbars that carry it (the duplicates review's, the dashboard's) use
// this one button.
CircleButton {
    objectName: "controlPanelToggle"
    symbol: "sidebar.trailing"
    size: 28
    glyph: 13
    tint: ControlPanel.isOpen ? Theme.accentInk : Theme.textSecond
    label: qsTr("Control Panel")
    onClicked: ControlPanel.isOpen = !ControlPanel.isOpen
}
