import QtQuick
import Quillmoor

// The one-time code field: `length` one-digit boxes over the owner's `code`. Every keystroke or paste
// in a box goes through the code's editing rules (`OtpEditing`): decimal digits only, any script's
// folded to 0-9, packed from the first box; a paste of a whole code ("1234 5678", "1234-5678") fills
// every box whatever box took it. The new code comes out through `edited` (the owner writes it back);
// the boxes always redraw from `code`. The focus never rests past the first empty box; Backspace in an
// empty box clears the one before. Return in a box emits `returnPressed`.
Row {
    id: field
    objectName: "otpCodeField"
    property string code: ""
    property int length: 8
    signal edited(string code)
    signal returnPressed()
    spacing: 10

    // The boxes as the code fills them.
    readonly property var entries: OtpEditing.entries(code, length)
    // Puts the focus on `index`, or on the first empty box when `index` lies past it.
    function focusBox(index) {
        const box = boxes.itemAt(OtpEditing.focusFor(field.code, field.length, index))
        if (box)
            box.input.forceActiveFocus()
    }
    function refresh() {
        for (let i = 0; i < boxes.count; ++i) {
            const box = boxes.itemAt(i)
            if (box && box.input.text !== field.entries[i])
                box.input.text = field.entries[i]
        }
    }
    function apply(edit) {
        if (edit.code !== field.code)
            field.edited(edit.code)
        field.refresh()
        field.focusBox(edit.focus)
    }
    onEntriesChanged: refresh()
    // Box 0 takes the focus when the field comes.
    Component.onCompleted: Qt.callLater(() => {
        field.refresh()
        field.focusBox(0)
    })

    Repeater {
        id: boxes
        model: field.length
        delegate: Item {
            id: box
            required property int index
            property alias input: input
            objectName: "otpBox" + index
            width: 42
            height: 54

            // The halo, 2 points beyond the box on every side.
            Rectangle {
                anchors.fill: parent
                anchors.margins: -2
                radius: 11
                color: "transparent"
                border.width: 3
                border.color: Theme.focusHalo
                opacity: input.activeFocus ? 1 : 0
                Behavior on opacity {
                    enabled: Theme.animate
                    NumberAnimation { duration: Theme.motionSelect; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeOut }
                }
            }
            ControlSurface {
                anchors.fill: parent
                radius: 9
            }
            Rectangle {
                anchors.fill: parent
                radius: 9
                color: "transparent"
                border.width: 1
                border.color: Theme.withAlpha(Theme.accentInk, 0.65)
                opacity: input.activeFocus ? 1 : 0
                Behavior on opacity {
                    enabled: Theme.animate
                    NumberAnimation { duration: Theme.motionSelect; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeOut }
                }
            }
            TextInput {
                id: input
                anchors.fill: parent
                horizontalAlignment: TextInput.AlignHCenter
                verticalAlignment: TextInput.AlignVCenter
                font.pixelSize: Theme.fontTitle1
                font.weight: Theme.weightSemibold
                color: Theme.textPrimary
                selectionColor: "transparent"
                selectedTextColor: Theme.textPrimary
                cursorDelegate: Item {}
                activeFocusOnTab: true
                inputMethodHints: Qt.ImhDigitsOnly
                // Return here presses "Sign In", not the window's head request.
                property bool keepsReturn: true
                Accessible.role: Accessible.EditableText
                Accessible.name: qsTr("Digit %1 of %2").arg(box.index + 1).arg(field.length)
                // A box reached by a click or Tab past the first empty one hands the focus on; the
                // box's digit is selected, so a digit typed over it replaces it.
                onActiveFocusChanged: {
                    if (!activeFocus)
                        return
                    const wanted = OtpEditing.focusFor(field.code, field.length, box.index)
                    if (wanted !== box.index)
                        field.focusBox(wanted)
                    else
                        selectAll()
                }
                onTextEdited: field.apply(OtpEditing.type(field.code, field.length, box.index, text))
                Keys.onPressed: (event) => {
                    if (event.key === Qt.Key_Backspace) {
                        const edit = OtpEditing.backspace(field.code, field.length, box.index)
                        if (edit.code !== undefined) {
                            field.apply(edit)
                            event.accepted = true
                        }
                    } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                        field.returnPressed()
                        event.accepted = true
                    }
                }
            }
        }
    }
}
