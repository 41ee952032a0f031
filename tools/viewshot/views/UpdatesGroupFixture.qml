import QtQuick
import Quillmoor

// The Updates group alone, as the General pane shows it, over the settings window's detail colour.
Rectangle {
    color: Theme.panel
    Column {
        x: 22
        y: 20
        width: Math.min(620, parent.width - 44)
        UpdatesGroup { }
    }
}
