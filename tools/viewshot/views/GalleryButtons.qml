import QtQuick
import Quillmoor

// Primary, secondary and destructive buttons at rest, hovered, pressed and disabled.
Rectangle {
    color: Theme.panel
    implicitWidth: grid.implicitWidth + 40
    implicitHeight: grid.implicitHeight + 40

    Grid {
        id: grid
        x: 20
        y: 20
        columns: 5
        columnSpacing: 22
        rowSpacing: 16
        verticalItemAlignment: Grid.AlignVCenter

        component Caption: Text {
            textFormat: Text.PlainText
            color: Theme.tertiaryText
            font.pixelSize: 11
            width: 110
        }

        Caption { text: "" }
        Caption { text: "Rest" }
        Caption { text: "Hover" }
        Caption { text: "Pressed" }
        Caption { text: "Disabled" }

        Caption { text: "Primary" }
        PrimaryButton { text: "Create" }
        PrimaryButton { text: "Create"; previewHover: true }
        PrimaryButton { text: "Create"; previewPressed: true }
        PrimaryButton { text: "Create"; enabled: false }

        Caption { text: "Secondary" }
        SecondaryButton { text: "Cancel" }
        SecondaryButton { text: "Cancel"; previewHover: true }
        SecondaryButton { text: "Cancel"; previewPressed: true }
        SecondaryButton { text: "Cancel"; enabled: false }

        Caption { text: "Destructive" }
        PrimaryButton { text: "Move to Trash"; destructive: true }
        PrimaryButton { text: "Move to Trash"; destructive: true; previewHover: true }
        PrimaryButton { text: "Move to Trash"; destructive: true; previewPressed: true }
        PrimaryButton { text: "Move to Trash"; destructive: true; enabled: false }

        Caption { text: "Destructive secondary" }
        SecondaryButton { text: "Forget"; destructive: true }
        SecondaryButton { text: "Forget"; destructive: true; previewHover: true }
        SecondaryButton { text: "Forget"; destructive: true; previewPressed: true }
        SecondaryButton { text: "Forget"; destructive: true; enabled: false }

        Caption { text: "Radius 6" }
        PrimaryButton { text: "Save"; radius: 6; implicitHeight: 28; horizontalPadding: 18 }
        SecondaryButton { text: "Cancel"; radius: 6 }
        PrimaryButton { text: "Square"; radius: 0 }
        Item { width: 1; height: 1 }
    }
}
