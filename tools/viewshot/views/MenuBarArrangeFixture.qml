import QtQuick
import Quillmoor

// The tray panel's compact dashboard in arrange mode: dashed outlines, Done and the cards' controls off.
MenuBarDashboard {
    height: 860
    Component.onCompleted: gridModel.arranging = true
}
