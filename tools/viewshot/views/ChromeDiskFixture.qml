import QtQuick
import Quillmoor

Rectangle {
    color: Theme.sidebar
    StorageIndicator { x: 14; y: 14; width: parent.width - 28 }
}
