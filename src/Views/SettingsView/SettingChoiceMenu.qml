import QtQuick
import Quillmoor

// The pop-up choice of a settings row: `options` in their order ({ label, value }, or { separator:
// true } for a rule between entries), the entry whose value equals `current` shown, and `chosen`
// when the person picks one. A current value that is none of the options shows no choice and is
// never written back: only a pick writes. The row's title is its spoken name.
ChoiceBox {
    id: menu
    property var options: []
    property var current
    property string title
    signal chosen(var value)

    model: options
    // The entry showing `current`, or -1.
    function indexOfCurrent() {
        const offered = options
        const stored = current
        for (let i = 0; i < offered.length; ++i) {
            if (!offered[i].separator && offered[i].value === stored)
                return i
        }
        return -1
    }
    currentIndex: indexOfCurrent()
    onActivated: (index) => {
        const from = indexOfCurrent()
        let target = index
        // A step onto the rule goes on to the entry beyond it.
        if (options[target] && options[target].separator)
            target = index > from ? index + 1 : index - 1
        // The press moved currentIndex itself: follow the setting again.
        currentIndex = Qt.binding(() => menu.indexOfCurrent())
        const entry = options[target]
        if (entry && !entry.separator)
            chosen(entry.value)
    }
    displayText: currentIndex < 0 ? "" : (options[currentIndex] ? options[currentIndex].label : "")
    focusPolicy: Qt.StrongFocus
    Accessible.name: title
}
