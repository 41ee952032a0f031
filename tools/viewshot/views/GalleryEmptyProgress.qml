import QtQuick
import Quillmoor

// The empty state in both forms and its tones, and progress bars at the telling fractions.
Rectangle {
    color: Theme.base
    Row {
        x: 24; y: 24
        spacing: 24
        GallerySection {
            title: "Empty state, regular"
            Item {
                width: 400; height: 330
                PaneCardSurface { anchors.fill: parent; radius: 12 }
                EmptyStateView {
                    anchors.fill: parent
                    symbol: "folder"
                    title: "This folder is empty"
                    message: "Drop files here or choose another folder. A long explanation wraps over several centred lines and the view grows to show all of it."
                    actionLabel: "Open Home"
                }
            }
        }
        Column {
            spacing: 18
            GallerySection {
                title: "Compact: neutral, error, accent"
                Column {
                    spacing: 8
                    Repeater {
                        model: [["tray", "Shelf is empty", "", "neutral"],
                                ["exclamationmark.triangle.fill", "Could not read this folder", "Permission denied", "error"],
                                ["checkmark.circle.fill", "No operations running", "", "accent"]]
                        Item {
                            required property var modelData
                            width: 400; height: compactView.implicitHeight
                            PaneCardSurface { anchors.fill: parent; radius: 10; role: "inspector" }
                            EmptyStateView {
                                id: compactView
                                width: parent.width
                                compact: true
                                symbol: modelData[0]; title: modelData[1]; message: modelData[2]; tone: modelData[3]
                            }
                        }
                    }
                }
            }
            GallerySection {
                title: "Progress: 0, 0.42, 1, NaN, 1.5, tinted, narrower than tall"
                Column {
                    spacing: 12
                    Repeater {
                        model: [0, 0.42, 1, NaN, 1.5]
                        Row {
                            required property var modelData
                            spacing: 10
                            ProgressBar { width: 300; fraction: modelData; barHeight: 6 }
                            Text { text: String(modelData); color: Theme.secondaryText; font.pixelSize: 11; textFormat: Text.PlainText }
                        }
                    }
                    ProgressBar { width: 300; fraction: 0.6; barHeight: 6; tint: Theme.destructiveTint }
                    ProgressBar { width: 3; fraction: 0.5; barHeight: 8 }
                }
            }
        }
    }
}
