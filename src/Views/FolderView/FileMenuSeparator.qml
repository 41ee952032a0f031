import QtQuick
import QtQuick.Controls.Basic
import Quillmoor

// A hairline between groups of a menu on the theme's floating surface (`FileMenuPanel`).
MenuSeparator {
    contentItem: Rectangle { implicitWidth: 200; implicitHeight: 1; color: Theme.edgeSubtle }
}
