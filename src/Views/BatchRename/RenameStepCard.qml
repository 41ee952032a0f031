import QtQuick
import QtQuick.Controls.Basic
import Quillmoor

// One step of the rename pipeline: its symbol, title and one-line summary, the on/off switch and
// the delete button; while it is the open card, the controls of its kind. Every control writes
// straight into the step through the sheet model, which recomputes the preview 0.15 s later. The
// card keeps no state of its own. Tab reaches the header (Space opens or closes it) and every
// control; focus shows as the accent halo.
Rectangle {
    id: card
    required property var sheetModel
    required property int index
    required property string stepId
    required property string kind
    required property string title
    required property string symbol
    required property string summary
    required property bool stepEnabled
    required property string find
    required property string replace
    required property bool useRegex
    required property string stepText
    required property int start
    required property int padding
    required property string caseMode
    required property int trimLeading
    required property int trimTrailing
    required property string dateFormat
    required property string dateSource
    required property string separator
    required property bool atEnd
    required property bool expanded

    readonly property color dimmed: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5) : Theme.textTertiary

    function write(field, value) { sheetModel.setStepField(index, field, value) }

    objectName: "stepCard" + index
    implicitHeight: column.implicitHeight + 20
    radius: 9
    color: Theme.panelRaised
    border.width: 1
    border.color: expanded ? Theme.withAlpha(Theme.accentInk, 0.5) : Theme.firmEdgeSubtle
    Accessible.role: Accessible.Grouping
    Accessible.name: title

    ElevationShadow {
        anchors.fill: parent
        radius: 9
        z: -1
        level: Theme.elevationCard
    }

    component Caption: Text {
        textFormat: Text.PlainText
        font.pixelSize: Theme.fontCaption
        color: card.dimmed
    }

    component FocusHalo: Rectangle {
        anchors.fill: parent
        anchors.margins: -2
        radius: 7
        color: "transparent"
        border.width: 2
        border.color: Theme.focusRing
    }

    // A captioned single-line field bound to one text field of the step.
    component StepField: Column {
        id: fieldBox
        property string caption
        property string field
        property string value
        width: parent ? parent.width : 0
        spacing: 2
        Caption { text: qsTr(fieldBox.caption) }
        TextField {
            objectName: "field_" + fieldBox.field
            width: parent.width
            height: 24
            leftPadding: 7
            rightPadding: 7
            topPadding: 0
            bottomPadding: 0
            text: fieldBox.value
            font.pixelSize: Theme.fontBody   // 11.5 points, to whole pixels
            color: Theme.textPrimary
            selectionColor: Theme.accentSoft
            verticalAlignment: TextInput.AlignVCenter
            Accessible.name: qsTr(fieldBox.caption)
            background: Item {
                ControlSurface { anchors.fill: parent; radius: 6 }
                FocusHalo { visible: parent.parent.activeFocus }
            }
            onTextEdited: card.write(fieldBox.field, text)
        }
    }

    // A captioned stepper over a closed range.
    component StepNumber: Column {
        id: numberBox
        property string caption
        property string field
        property int value
        property int low
        property int high
        spacing: 2
        Caption { text: qsTr(numberBox.caption) }
        SpinBox {
            objectName: "stepper_" + numberBox.field
            from: numberBox.low
            to: numberBox.high
            value: numberBox.value
            editable: false
            height: 24
            font.pixelSize: Theme.fontBody   // 11.5 points, to whole pixels
            Accessible.name: qsTr(numberBox.caption)
            onValueModified: card.write(numberBox.field, value)
            FocusHalo { visible: parent.visualFocus }
        }
    }

    // A menu over a list of {value, label}.
    component StepChoice: ComboBox {
        id: choice
        property string field
        property string current
        property string caption
        textRole: "label"
        valueRole: "value"
        height: 24
        font.pixelSize: Theme.fontBody   // 11.5 points, to whole pixels
        currentIndex: Math.max(0, indexOfValue(current))
        Accessible.name: caption
        onActivated: card.write(field, currentValue)
        FocusHalo { visible: choice.visualFocus }
    }

    component Placement: Row {
        spacing: 0
        Repeater {
            model: [{ label: qsTr("At the end"), value: true }, { label: qsTr("At the start"), value: false }]
            Button {
                required property var modelData
                text: modelData.label
                checkable: true
                checked: card.atEnd === modelData.value
                font.pixelSize: Theme.fontFootnote
                height: 22
                Accessible.name: text
                onClicked: card.write("atEnd", modelData.value)
                FocusHalo { visible: parent.visualFocus }
            }
        }
    }

    Column {
        id: column
        x: 10
        y: 10
        width: card.width - 20
        spacing: 8

        Item {
            id: header
            objectName: "stepHeader"
            width: parent.width
            height: Math.max(titles.implicitHeight, 22)
            activeFocusOnTab: true
            Accessible.role: Accessible.Button
            Accessible.name: card.title
            Keys.onSpacePressed: card.sheetModel.selectStep(card.index)
            FocusHalo { visible: header.activeFocus }
            MouseArea {
                anchors.fill: parent
                onClicked: card.sheetModel.selectStep(card.index)
            }
            Symbol {
                id: kindSymbol
                name: card.symbol
                size: 11
                width: 16
                weight: Font.Medium
                anchors.verticalCenter: parent.verticalCenter
                color: card.stepEnabled ? Theme.accentInk : card.dimmed
            }
            Column {
                id: titles
                anchors.left: kindSymbol.right
                anchors.leftMargin: 8
                anchors.right: toggle.left
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                spacing: 1
                Text {
                    text: card.title
                    textFormat: Text.PlainText
                    font.pixelSize: Theme.fontBody
                    font.weight: Font.Medium
                    color: card.stepEnabled ? Theme.textPrimary : card.dimmed
                }
                Text {
                    objectName: "stepSummary"
                    width: parent.width
                    text: card.summary
                    textFormat: Text.PlainText
                    font.pixelSize: Theme.fontCaption
                    color: card.dimmed
                    elide: Text.ElideRight
                }
            }
            Switch {
                id: toggle
                objectName: "stepSwitch"
                anchors.right: remove.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                width: 26
                height: 15
                checked: card.stepEnabled
                padding: 0
                Accessible.name: card.title
                onToggled: card.write("stepEnabled", checked)
                indicator: Rectangle {
                    width: 26
                    height: 15
                    radius: height / 2
                    color: toggle.checked ? Theme.accentInk : Theme.control
                    border.width: 1
                    border.color: toggle.checked ? Theme.accentInk : Theme.firmEdgeDefault
                    Rectangle {
                        width: 11
                        height: 11
                        radius: 5.5
                        y: 2
                        x: toggle.checked ? parent.width - width - 2 : 2
                        color: Theme.textPrimary
                    }
                    FocusHalo { visible: toggle.visualFocus }
                }
                contentItem: Item {}
            }
            AbstractButton {
                id: remove
                objectName: "stepDelete"
                width: 18
                height: 18
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                focusPolicy: Qt.StrongFocus
                Accessible.role: Accessible.Button
                Accessible.name: qsTr("Delete")
                onClicked: card.sheetModel.removeStep(card.index)
                contentItem: Symbol { name: "xmark"; size: 9; weight: Font.DemiBold; color: card.dimmed }
                FocusHalo { visible: remove.visualFocus }
            }
        }

        Column {
            id: editor
            objectName: "stepEditor"
            visible: card.expanded
            width: parent.width
            spacing: 7

            Column {
                visible: card.kind === "find"
                width: parent.width
                spacing: 7
                StepField { caption: QT_TR_NOOP("Find"); field: "find"; value: card.find }
                StepField { caption: QT_TR_NOOP("Replace with"); field: "replace"; value: card.replace }
                CheckBox {
                    id: regexBox
                    objectName: "regexBox"
                    text: qsTr("Regular expression")
                    checked: card.useRegex
                    font.pixelSize: Theme.fontFootnote
                    padding: 0
                    spacing: 6
                    Accessible.name: text
                    onToggled: card.write("useRegex", checked)
                    indicator: Rectangle {
                        implicitWidth: 14
                        implicitHeight: 14
                        y: (regexBox.height - height) / 2
                        radius: 3
                        color: regexBox.checked ? Theme.accentInk : Theme.control
                        border.width: 1
                        border.color: regexBox.checked ? Theme.accentInk : Theme.firmEdgeDefault
                        Symbol { anchors.centerIn: parent; name: "checkmark"; size: 11; visible: regexBox.checked; color: Theme.panel }
                        FocusHalo { visible: regexBox.visualFocus }
                    }
                    contentItem: Text {
                        leftPadding: regexBox.indicator.width + regexBox.spacing
                        text: regexBox.text
                        textFormat: Text.PlainText
                        font: regexBox.font
                        color: Theme.textPrimary
                        verticalAlignment: Text.AlignVCenter
                    }
                }
            }
            StepField { visible: card.kind === "prefix"; caption: QT_TR_NOOP("Text in front"); field: "stepText"; value: card.stepText }
            StepField { visible: card.kind === "suffix"; caption: QT_TR_NOOP("Text at the end"); field: "stepText"; value: card.stepText }
            StepField { visible: card.kind === "pattern"; caption: QT_TR_NOOP("Pattern"); field: "stepText"; value: card.stepText }
            StepField { visible: card.kind === "setExtension"; caption: QT_TR_NOOP("New extension"); field: "stepText"; value: card.stepText }
            Column {
                visible: card.kind === "sequence"
                width: parent.width
                spacing: 7
                Row {
                    spacing: 8
                    StepNumber { caption: QT_TR_NOOP("Start at"); field: "start"; value: card.start; low: 0; high: 100000 }
                    StepNumber { caption: QT_TR_NOOP("Digits"); field: "padding"; value: card.padding; low: 1; high: 8 }
                }
                StepField { caption: QT_TR_NOOP("Separator"); field: "separator"; value: card.separator }
                Placement {}
            }
            StepChoice {
                visible: card.kind === "changeCase"
                width: parent.width
                field: "caseMode"
                caption: card.title
                current: card.caseMode
                model: card.sheetModel.caseModes
            }
            Row {
                visible: card.kind === "trim"
                spacing: 8
                StepNumber { caption: QT_TR_NOOP("From the start"); field: "trimLeading"; value: card.trimLeading; low: 0; high: 200 }
                StepNumber { caption: QT_TR_NOOP("From the end"); field: "trimTrailing"; value: card.trimTrailing; low: 0; high: 200 }
            }
            Column {
                visible: card.kind === "insertDate"
                width: parent.width
                spacing: 7
                StepField { caption: QT_TR_NOOP("Format"); field: "dateFormat"; value: card.dateFormat }
                StepChoice {
                    width: parent.width
                    field: "dateSource"
                    caption: card.title
                    current: card.dateSource
                    model: card.sheetModel.dateSources
                }
                StepField { caption: QT_TR_NOOP("Separator"); field: "separator"; value: card.separator }
                Placement {}
            }
        }
    }
}
