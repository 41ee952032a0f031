import QtQuick
import QtQuick.Controls.Basic
import Quillmoor

// A settings pane's picker over a fixed list of options ([{ value, label }]). `chosen` is the index
// of the option standing for the stored value, -1 when none does: then no option shows, and showing
// the picker writes nothing; only a pick sends `picked(value)`.
ComboBox {
    id: picker
    property var options: []
    property int chosen: -1
    property string title
    signal picked(var value)

    width: 130
    implicitHeight: 28
    font.pixelSize: Theme.fontBody
    textRole: "label"
    valueRole: "value"
    model: options
    currentIndex: chosen
    onActivated: (index) => {
        picker.picked(options[index].value)
        // The pick set the index itself: follow the setting again.
        currentIndex = Qt.binding(() => picker.chosen)
    }
    displayText: currentIndex < 0 ? "" : currentText
    Accessible.name: title
    leftPadding: 10
    rightPadding: 22
    contentItem: Text {
        text: picker.displayText
        font: picker.font
        color: picker.enabled ? Theme.textPrimary : Theme.textDisabled
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        textFormat: Text.PlainText
    }
    indicator: Text {
        x: picker.width - width - 8
        anchors.verticalCenter: parent.verticalCenter
        text: "\u25BE"
        color: picker.enabled ? Theme.textSecond : Theme.textDisabled
        font.pixelSize: Theme.fontBody
    }
    background: Rectangle {
        radius: 6
        color: picker.pressed ? Theme.pressed : picker.hovered ? Theme.controlHover : Theme.control
        border.width: picker.visualFocus ? 2 : 1
        border.color: picker.visualFocus ? Theme.focusHalo : Theme.firmEdgeDefault
    }
}
