import QtQuick
import Quillmoor

// The account pane's text field: a leading symbol (primary while the field has the keyboard focus,
// tertiary otherwise) and a plain one-line field with its placeholder, 28 high on the control fill,
// its edge accent ink while focused. Return runs `submitted`. Focus comes only from a click or Tab.
// The desktop's interface font draws digits at equal widths, which the code field relies on.
FocusScope {
    id: field
    property string placeholder
    property string symbol
    property bool monospaced: false
    property alias text: input.text
    property string accessibleName: placeholder
    signal submitted()
    signal edited()

    readonly property color quietInk: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5)
                                                              : Theme.textTertiary
    implicitHeight: 28
    implicitWidth: 200
    activeFocusOnTab: true

    Rectangle {
        anchors.fill: parent
        radius: 9
        color: Theme.control
        border.width: 1
        border.color: input.activeFocus ? Theme.withAlpha(Theme.accentInk, 0.65) : Theme.firmEdgeDefault
    }
    Symbol {
        id: glyph
        x: 9
        anchors.verticalCenter: parent.verticalCenter
        name: field.symbol
        size: 12
        color: input.activeFocus ? Theme.textPrimary : field.quietInk
    }
    TextInput {
        id: input
        objectName: field.objectName + "Input"
        anchors.left: glyph.right
        anchors.leftMargin: 6
        anchors.right: parent.right
        anchors.rightMargin: 9
        anchors.verticalCenter: parent.verticalCenter
        focus: true
        clip: true
        color: Theme.textPrimary
        selectionColor: Theme.withAlpha(Theme.accentInk, 0.4)
        selectedTextColor: Theme.textPrimary
        font.pixelSize: Theme.fontBody
        selectByMouse: true
        Accessible.role: Accessible.EditableText
        Accessible.name: field.accessibleName
        onAccepted: field.submitted()
        onTextEdited: field.edited()

        Text {
            anchors.fill: parent
            verticalAlignment: Text.AlignVCenter
            visible: input.text.length === 0
            text: field.placeholder
            textFormat: Text.PlainText
            font: input.font
            color: field.quietInk
            elide: Text.ElideRight
        }
    }
    TapHandler {
        onTapped: input.forceActiveFocus()
    }
}
