import QtQuick
import QtQuick.Controls.Basic
import Quillmoor

// A menu on the theme's floating surface: the row menu and its submenus. Its submenu items take
// the same look as its entries.
Menu {
    id: panel
    topPadding: 5
    bottomPadding: 5
    delegate: FileMenuEntry {}
    background: Rectangle {
        implicitWidth: 240
        color: Theme.floating
        radius: 8
        border.color: Theme.edgeDefault
    }
}
