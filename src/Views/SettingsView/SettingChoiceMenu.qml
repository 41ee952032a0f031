import QtQuick
import QtQuick.Controls.Basic
import Quillmoor

// The pop-up choice of a settings row: `options` in their order ({ label, value }, or { separator:
// true } for a rule between entries), the entry whose value equals `current` shown, and `chosen`
// when the person picks one. A current value that is none of the options shows no choice and is
// never written back: only a pick writes. The row's title is its spoken name.
ComboBox {
    id: menu
    property var options: []
    property var current
    property string title
    signal chosen(var value)

    implicitWidth: 120
    implicitHeight: 26
    font.pixelSize: Theme.fontBody
    textRole: "label"
    valueRole: "value"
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
    leftPadding: 10
    rightPadding: 22
    delegate: ItemDelegate {
        id: entryRow
        required property var modelData
        required property int index
        width: menu.popup.width - 2
        enabled: !modelData.separator
        height: modelData.separator ? 9 : implicitHeight
        highlighted: menu.highlightedIndex === index
        contentItem: Text {
            visible: !entryRow.modelData.separator
            text: entryRow.modelData.label || ""
            font: menu.font
            color: Theme.textPrimary
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
            textFormat: Text.PlainText
        }
        background: Rectangle {
            color: entryRow.highlighted && !entryRow.modelData.separator ? Theme.withAlpha(Theme.accentInk, 0.3) : "transparent"
            Rectangle {
                visible: entryRow.modelData.separator === true
                anchors.verticalCenter: parent.verticalCenter
                x: 6
                width: parent.width - 12
                height: 1
                color: Theme.firm(Theme.edgeSubtle, Theme.increasedContrast)
            }
        }
    }
    popup: Popup {
        y: menu.height + 2
        width: Math.max(menu.width, 180)
        implicitHeight: Math.min(contentItem.implicitHeight + 2, 360)
        padding: 1
        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: menu.popup.visible ? menu.delegateModel : null
            currentIndex: menu.highlightedIndex
            boundsBehavior: Flickable.StopAtBounds
            ScrollIndicator.vertical: ScrollIndicator { }
        }
        background: Rectangle {
            radius: 6
            color: Theme.panelRaised
            border.width: 1
            border.color: Theme.firmEdgeDefault
        }
    }
    contentItem: Text {
        text: menu.displayText
        font: menu.font
        color: menu.enabled ? Theme.textPrimary : Theme.textDisabled
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        textFormat: Text.PlainText
    }
    indicator: Text {
        x: menu.width - width - 8
        anchors.verticalCenter: parent.verticalCenter
        text: "\u25BE"
        color: menu.enabled ? Theme.textSecond : Theme.textDisabled
        font.pixelSize: Theme.fontBody
    }
    background: Rectangle {
        radius: 6
        color: menu.pressed ? Theme.pressed : menu.hovered ? Theme.controlHover : Theme.control
        border.width: menu.visualFocus ? 2 : 1
        border.color: menu.visualFocus ? Theme.focusHalo : Theme.firmEdgeDefault
    }
}
