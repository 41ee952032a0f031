import QtQuick
import QtQuick.Controls
import Quillmoor

// The compact search box of the dark interface, 28 points tall (the width is the caller's): a
// magnifier, a plain text field bound to `text`, and a clear button while there is text, on a control
// surface of radius 9 that lights up with an accent border and a focus halo while the field has the
// keyboard focus. Return emits `submitted` (an empty text too); the clear button empties the text,
// then emits `cleared`, and keeps the focus where it was.
Item {
    id: field
    property string placeholder
    property alias text: input.text
    property bool previewHover: false
    readonly property bool focused: input.activeFocus
    readonly property color quiet: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5)
                                                           : Theme.textTertiary
    signal submitted()
    signal cleared()
    signal escaped()   // Escape in the field: the caller takes the keys back
    // Down in the field hands the keys to this item (the results under the field) while it shows, a
    // list at its first row; without one, Down goes on to the field's parents as before.
    property Item downTarget: null

    function focusField() { input.forceActiveFocus() }
    function selectAll() { input.selectAll() }

    implicitWidth: 220
    implicitHeight: 28
    Accessible.role: Accessible.EditableText
    Accessible.name: placeholder

    HoverHandler { id: hover }

    // The halo, 2 points beyond the field on every side.
    Rectangle {
        anchors.fill: parent
        anchors.margins: -2
        radius: 11
        color: "transparent"
        border.width: 3
        border.color: Theme.focusHalo
        opacity: field.focused ? 1 : 0
        Behavior on opacity {
            enabled: Theme.animate
            NumberAnimation { duration: Theme.motionSelect; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeOut }
        }
    }
    ControlSurface {
        anchors.fill: parent
        radius: 9
        hovering: (hover.hovered || field.previewHover) && !field.focused
        Behavior on opacity {
            enabled: Theme.animate
            NumberAnimation { duration: Theme.motionHover }
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: 9
        color: "transparent"
        border.width: 1
        border.color: Theme.withAlpha(Theme.accentInk, 0.65)
        opacity: field.focused ? 1 : 0
        Behavior on opacity {
            enabled: Theme.animate
            NumberAnimation { duration: Theme.motionSelect; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeOut }
        }
    }

    Row {
        anchors.fill: parent
        anchors.leftMargin: 9
        anchors.rightMargin: 9
        spacing: 6

        Symbol {
            anchors.verticalCenter: parent.verticalCenter
            name: "magnifyingglass"
            size: 11.5
            weight: Font.Medium
            color: field.focused ? Theme.textPrimary : field.quiet
        }
        TextInput {
            id: input
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 11.5 - 6 - (clear.visible ? clear.width + 6 : 0)
            font.pixelSize: Theme.fontCallout
            color: Theme.textPrimary
            selectionColor: Theme.withAlpha(Theme.accent, 0.45)
            selectedTextColor: Theme.textPrimary
            clip: true
            selectByMouse: true
            activeFocusOnTab: true
            Accessible.name: field.placeholder
            onAccepted: field.submitted()
            Keys.onEscapePressed: field.escaped()
            Keys.onDownPressed: (event) => {
                if (field.downTarget && field.downTarget.visible) {
                    if (field.downTarget.currentIndex !== undefined)
                        field.downTarget.currentIndex = 0
                    field.downTarget.forceActiveFocus(Qt.TabFocusReason)
                } else
                    event.accepted = false
            }

            Text {
                anchors.fill: parent
                verticalAlignment: Text.AlignVCenter
                text: qsTranslate("DarkSearchField", field.placeholder)
                textFormat: Text.PlainText
                font: input.font
                color: field.quiet
                elide: Text.ElideRight
                visible: input.text.length === 0
            }
        }
        Item {
            id: clear
            objectName: "clear"
            anchors.verticalCenter: parent.verticalCenter
            width: 14
            height: 14
            visible: input.text.length > 0
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Clear")
            Symbol {
                anchors.centerIn: parent
                name: "xmark.circle.fill"
                size: 11
                color: field.quiet
            }
            TapHandler {
                onTapped: {
                    input.text = ""
                    field.cleared()
                }
            }
        }
    }
}
