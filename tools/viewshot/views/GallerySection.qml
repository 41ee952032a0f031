import QtQuick
import Quillmoor

// A titled block of the gallery.
Column {
    id: section
    property string title
    default property alias content: body.data
    spacing: 10

    Text {
        text: section.title
        textFormat: Text.PlainText
        color: Theme.secondaryText
        font.pixelSize: 11
        font.weight: Font.DemiBold
        font.letterSpacing: 0.7
        font.capitalization: Font.AllUppercase
    }
    Item {
        id: body
        width: childrenRect.width
        height: childrenRect.height
    }
}
