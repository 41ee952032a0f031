import QtQuick
import Quillmoor

// A window-sized backdrop with the stores' prompt over it.
Rectangle {
    property var prompts
    color: Theme.base
    Text {
        x: 24
        y: 24
        text: "Quillmoor"
        textFormat: Text.PlainText
        color: Theme.textSecond
        font.pixelSize: 22
    }
    StorePromptSheet { prompts: parent.prompts }
}
