import QtQuick
import Quillmoor

Rectangle {
    id: root
    color: Theme.panel

    // Stands in for the command table: two menus, one item disabled, one behind a separator.
    QtObject {
        id: commands
        property int revision: 0
        readonly property var menus: [
            { title: "File", items: [{ key: "open" }, { key: "rename" }, { key: "trash", separatorBefore: true }] },
            { title: "Edit", items: [{ key: "copy" }] }
        ]
        function title(key) { return ({ open: "Open", rename: "Rename…", trash: "Move to Trash", copy: "Copy" })[key] }
        function isEnabled(key) { return key !== "rename" }
        function shortcutText(key) { return ({ open: "Ctrl+O", rename: "F2", trash: "Delete", copy: "Ctrl+C" })[key] }
        function refresh() {}
        function trigger(key) {}
    }

    ShellMenuBar {
        id: bar
        width: parent.width
        commands: commands
    }
    Column {
        x: 24
        y: 190
        spacing: 12
        Row {
            spacing: 12
            ShellButton { text: "Open Folder…" }
            ShellButton { text: "Remove"; enabled: false }
        }
    }
    Timer { interval: 1; running: true; onTriggered: bar.menuAt(0).open() }
}
