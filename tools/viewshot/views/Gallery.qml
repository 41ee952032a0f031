import QtQuick
import Quillmoor

// The design system's gallery page: buttons in every state, surfaces, backdrops, the theme swatch
// and brand mark, and a symbol sheet. The strip at the top shows the desktop's colour scheme the
// picture was made under; the program's own look is dark under both.
Rectangle {
    id: page
    color: Theme.base
    width: 1160
    height: column.implicitHeight + 48

    SystemPalette { id: desktop; colorGroup: SystemPalette.Active }

    Column {
        id: column
        x: 24
        y: 24
        spacing: 24

        Row {
            spacing: 14
            BrandMark { width: 28; height: 28 }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Quillmoor design gallery"
                textFormat: Text.PlainText
                color: Theme.textPrimary
                font.pixelSize: 20
                font.weight: Font.DemiBold
            }
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: schemeLabel.implicitWidth + 20
                height: 22
                radius: 11
                color: desktop.window
                border.color: desktop.mid
                Text {
                    id: schemeLabel
                    anchors.centerIn: parent
                    text: "desktop: " + (typeof viewshotScheme === "string" ? viewshotScheme : "?")
                    textFormat: Text.PlainText
                    color: desktop.windowText
                    font.pixelSize: 11
                }
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "accent " + Theme.accentName + " · colour step " + Theme.colorStep
                      + (Theme.increasedContrast ? " · increased contrast" : "")
                      + (Theme.animate ? "" : " · motion off")
                textFormat: Text.PlainText
                color: Theme.tertiaryText
                font.pixelSize: 11
            }
        }

        GallerySection { title: "Buttons"; GalleryButtons {} }
        GallerySection { title: "Surfaces"; GallerySurfaces {} }
        GallerySection { title: "Backdrop"; GalleryBackdrops {} }
        GallerySection { title: "Theme swatch and brand mark"; GalleryMarks {} }
        GallerySection { title: "Drawn glass (preview; the window itself never shows glass here)"; GalleryGlass {} }
        GallerySection { title: "Symbols"; GallerySymbols {} }
        GallerySection { title: "File-type icons (desktop icon theme)"; GalleryFileIcons {} }
    }
}
