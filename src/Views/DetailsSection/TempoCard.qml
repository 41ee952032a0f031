import QtQuick
import Quillmoor

// The tempo of an audio file on a card: "TEMPO", the figure in beats per minute ("—" without one),
// where it came from, and a button that analyses the file again.
Item {
    id: card
    objectName: "tempoCard"
    property DetailsModel model
    property color tertiary: Theme.textTertiary
    implicitHeight: column.implicitHeight + 28
    height: implicitHeight

    CardSurface { anchors.fill: parent; radius: 12 }
    Column {
        id: column
        x: 14
        y: 14
        width: parent.width - 28 - again.width - 12
        spacing: 3
        SectionLabel { label: "Tempo" }
        Row {
            spacing: 5
            Text {
                id: figure
                objectName: "tempoFigure"
                text: card.model ? card.model.tempoFigure : ""
                font.pixelSize: 32 // a one-off: the tempo's figure, between the disk's and the hero's
                font.weight: Font.Bold
                color: Theme.accentInk
            }
            Text {
                anchors.baseline: figure.baseline
                text: qsTr("BPM")
                font.pixelSize: Theme.fontBody
                font.weight: Font.DemiBold
                color: Theme.textSecond
            }
        }
        Text {
            objectName: "tempoSource"
            width: parent.width
            text: card.model ? card.model.tempoSource : ""
            font.pixelSize: Theme.fontFootnote
            color: card.tertiary
            wrapMode: Text.WordWrap
        }
    }
    SecondaryIconButton {
        id: again
        objectName: "tempoAgain"
        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        symbol: "arrow.triangle.2.circlepath"
        label: qsTr("Analyse BPM Again")
        onClicked: card.model.reanalyze()
    }
}
