import QtQuick
import Quillmoor

// A settings pane's picker over a fixed list of options ([{ value, label }]). `chosen` is the index
// of the option standing for the stored value, -1 when none does: then no option shows, and showing
// the picker writes nothing; only a pick sends `picked(value)`. Its look and list are ChoiceBox's,
// as every picker of the window.
ChoiceBox {
    id: picker
    property var options: []
    property int chosen: -1
    property string title
    signal picked(var value)

    width: 130
    implicitHeight: 28
    model: options
    currentIndex: chosen
    onActivated: (index) => {
        picker.picked(options[index].value)
        // The pick set the index itself: follow the setting again.
        currentIndex = Qt.binding(() => picker.chosen)
    }
    displayText: currentIndex < 0 ? "" : currentText
    Accessible.name: title
}
