import QtQuick
import QtQuick.Window
import Quillmoor

// The settings window: its content is SettingsView (pane list with search, the selected pane). One
// window for the process (the application raises it when it is open already). Escape and the
// desktop's close keys (Ctrl+W) close it while none of its questions shows (a question takes Escape
// itself); Ctrl+F goes to the search field, which also has the keys each time the window is shown, so
// typing at once searches.
Window {
    id: root
    objectName: "settingsWindow"
    width: 900
    height: 660
    minimumWidth: 820
    minimumHeight: 560
    color: Theme.base
    title: qsTr("Settings")

    readonly property alias view: content

    onVisibleChanged: if (visible) content.focusSearch()

    Shortcut {
        objectName: "closeShortcut"
        sequences: [StandardKey.Cancel, StandardKey.Close]
        context: Qt.WindowShortcut
        enabled: !content.model.presenter.modal
        onActivated: root.close()
    }
    Shortcut {
        objectName: "findShortcut"
        sequences: [StandardKey.Find]
        context: Qt.WindowShortcut
        onActivated: content.focusSearch()
    }

    SettingsView {
        id: content
        anchors.fill: parent
    }
}
