import QtQuick
import Quillmoor

// The shared component kit: circle buttons, the command-palette button, the dark search field, folder
// covers with 0 to 4 covers, the collection cover and its prompts, the header backdrop, the accent
// picker and the small pieces.
Rectangle {
    id: page
    property var pictures: []
    property string page: ""
    color: Theme.base
    width: 1180
    height: column.implicitHeight + 48

    component Caption: Text {
        textFormat: Text.PlainText
        color: Theme.tertiaryText
        font.pixelSize: 11
    }
    component Labelled: Column {
        property alias caption: captionText.text
        default property alias body: holder.data
        spacing: 8
        Item { id: holder; width: childrenRect.width; height: childrenRect.height }
        Caption { id: captionText }
    }

    Column {
        id: column
        x: 24
        y: 24
        spacing: 26

        GallerySection {
            title: "Circle buttons · command palette · search field"
            Row {
                spacing: 22
                Labelled { caption: "plain"; CircleButton { symbol: "chevron.left"; size: 24; glyph: 11 } }
                Labelled { caption: "hovered"; CircleButton { symbol: "chevron.left"; size: 24; glyph: 11; previewHover: true } }
                Labelled { caption: "filled"; CircleButton { symbol: "play.fill"; size: 32; glyph: 13; filled: true } }
                Labelled { caption: "close"; CircleButton { symbol: "xmark"; size: 24; glyph: 10; label: "Close" } }
                Labelled { caption: "icon"; SecondaryIconButton { symbol: "shuffle" } }
                Labelled { caption: "icon, hovered"; SecondaryIconButton { symbol: "shuffle"; previewHover: true } }
                Labelled { caption: "icon, on"; SecondaryIconButton { symbol: "shuffle"; active: true } }
                Labelled { caption: "chip"; CategoryChip { label: "Audio" } }
                Labelled { caption: "chip, on"; CategoryChip { label: "Audio"; active: true } }
                Labelled { caption: "palette"; CommandCenterButton {} }
                Labelled { caption: "hovered"; CommandCenterButton { previewHover: true } }
                Labelled { caption: "open"; CommandCenterButton { isOpen: true } }
                Labelled { caption: "search"; DarkSearchField { width: 200; placeholder: "Search" } }
                Labelled {
                    caption: "search, focused"
                    DarkSearchField {
                        id: focusedField
                        width: 200
                        placeholder: "Search"
                        text: "holiday"
                        Component.onCompleted: focusField()
                    }
                }
            }
        }

        GallerySection {
            title: "Folder covers · collection cover"
            Row {
                spacing: 30
                Labelled { caption: "0 covers"; FolderCover { paths: [] ; tint: Theme.accent; symbol: "folder.fill" } }
                Labelled { caption: "0, kind code"; FolderCover { paths: []; kind: 6 } }
                Labelled { caption: "1 cover"; FolderCover { paths: page.pictures.slice(0, 1) } }
                Labelled { caption: "2 covers"; FolderCover { paths: page.pictures.slice(0, 2) } }
                Labelled { caption: "3 with a page"; FolderCover { paths: page.pictures.slice(0, 2).concat([page.page]) } }
                Labelled { caption: "4 covers"; FolderCover { paths: page.pictures } }
            }
            Row {
                y: 190
                spacing: 30
                Labelled { caption: "4 covers at 66"; FolderCover { side: 66; paths: page.pictures } }
                Labelled { caption: "collection"; CollectionCover { paths: page.pictures.slice(1, 4); symbol: "folder.fill" } }
                Labelled { caption: "hover prompt"; CollectionCover { paths: page.pictures.slice(1, 4); previewHover: true } }
                Labelled { caption: "file dragged over"; CollectionCover { paths: page.pictures.slice(1, 4); previewTargeted: true } }
            }
        }

        GallerySection {
            title: "Header backdrop · grey wash and with a banner tone"
            Row {
                spacing: 16
                HeaderBackdrop { width: 540; height: 220; clearanceHeight: 40 }
                HeaderBackdrop { width: 540; height: 220; clearanceHeight: 40; bannerTone: "#2D7E84"; bannerPresence: 1 }
            }
        }

        GallerySection {
            title: "Accent picker · small pieces"
            Row {
                spacing: 34
                AccentPicker { selection: "purple" }
                Labelled {
                    caption: "section label · chips"
                    Column {
                        spacing: 8
                        SectionLabel { label: "Favourites" }
                        Row {
                            spacing: 6
                            Chip { text: "PNG" }
                            Chip { text: "PNG"; tone: 0xFFB340 }
                            Chip { text: "Audio"; tone: 0xFF453A }
                            Chip { text: "Black"; tone: 0x000000 }
                        }
                    }
                }
                Labelled { caption: "page card"; PageCard { side: 74; corner: 10 } }
                Labelled {
                    caption: "equaliser"
                    Row {
                        spacing: 12
                        EqualizerMark { playing: false }
                        EqualizerMark { playing: true }
                    }
                }
            }
            Row {
                y: 110
                spacing: 30
                Labelled { caption: "scrub bar, hovered"; ScrubBar { width: 220; value: 80; total: 200; barHeight: 4; previewHover: true } }
                Labelled { caption: "scrub bar, quiet"; ScrubBar { width: 220; value: 120; total: 200; barHeight: 3; accentOnHover: true } }
                Labelled {
                    caption: "drag badge, three files"
                    PictureItem {
                        DragStarter { id: starter; accentColors: Theme.accentFill; onAccentColor: Theme.onAccent; floatingColor: Theme.floating; textColor: Theme.textPrimary; edgeColor: Theme.firmEdgeDefault }
                        fill: false
                        image: starter.badgeImage(page.pictures.slice(0, 3), page.pictures[0])
                    }
                }
            }
        }
    }
}
