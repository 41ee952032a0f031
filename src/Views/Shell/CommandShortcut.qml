import QtQuick

// One menu command's keys in the main window (MenuCommands makes one per command that has keys and
// sets its sequences).
Shortcut {
    context: Qt.WindowShortcut
}
