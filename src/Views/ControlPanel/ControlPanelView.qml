import QtQuick
import Quillmoor

// The right-hand control panel: a header (the tab bar, the split switch, the close button), a
// hairline, and a body that shows one section filling the panel or the visible sections stacked,
// each under its header row, with resize handles between neighbours. The layout lives in the
// control-panel store (ControlPanel): the panel reads it and changes it only through its operations.
// Sections that come fade in unless motion is reduced; then the layout changes at once.
Item {
    id: panel
    objectName: "controlPanel"
    WindowContext.tourAnchor: "panel"

    property PanelModel model: PanelModel {}
    readonly property var visibleSections: ControlPanel.visibleNames
    // Rises with every change of the stored weights, so the heights are read again.
    property int weightsTick: 0
    Connections {
        target: ControlPanel
        function onWeightsChanged() { panel.weightsTick++ }
    }

    function sectionSymbol(section) {
        return section === "details" ? "info.circle.fill"
             : section === "shelf" ? "tray.full.fill" : "clock.arrow.circlepath"
    }
    function sectionTitle(section) {
        return section === "details" ? qsTr("Details") : section === "shelf" ? qsTr("Shelf") : qsTr("Operations")
    }
    function badgeOf(section) {
        return section === "shelf" ? model.shelfBadge : section === "operations" ? model.operationsBadge : -1
    }

    Accessible.role: Accessible.Pane
    Accessible.name: qsTr("Control panel")

    PaneCardSurface { anchors.fill: parent; radius: 14; role: "inspector" }

    // --- header
    Item {
        id: header
        objectName: "panelHeader"
        width: parent.width
        height: 46
        Rectangle {
            id: tabBar
            objectName: "tabBar"
            x: 8
            anchors.verticalCenter: parent.verticalCenter
            width: tabs.implicitWidth + 6
            height: tabs.implicitHeight + 6
            radius: height / 2
            color: Theme.control
            border.width: 1
            border.color: Theme.firmEdgeDefault
            Row {
                id: tabs
                x: 3
                y: 3
                spacing: 2
                Repeater {
                    model: ["details", "shelf", "operations"]
                    PanelTab {
                        required property string modelData
                        objectName: "tab_" + modelData
                        section: modelData
                        isOn: panel.visibleSections.indexOf(modelData) >= 0
                        badge: panel.badgeOf(modelData)
                        busy: modelData === "operations" && panel.model.operationsBusy
                        takesDrops: modelData === "shelf"
                        acceptsDrop: (urls) => panel.model.shelfTakes(urls)
                        WindowContext.tourAnchor: modelData === "shelf" ? "shelfTab" : modelData === "operations" ? "operationsTab" : ""
                        onTapped: (modifiers) => panel.model.tapTab(modelData, modifiers)
                        onDropped: (urls) => panel.model.dropOnShelf(urls)
                    }
                }
            }
        }
        CircleButton {
            id: splitToggle
            objectName: "splitToggle"
            anchors.right: closeButton.left
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            WindowContext.tourAnchor: "split"
            size: 24
            glyph: 12
            symbol: ControlPanel.isSplit ? "rectangle.split.1x2.fill" : "rectangle.split.1x2"
            tint: ControlPanel.isSplit ? Theme.accentInk : Theme.textSecond
            label: ControlPanel.isSplit
                   ? qsTr("Split is on: click a tab to add it to the stack, or click it again to take it down. Ctrl-click does this any time.")
                   : qsTr("Show several sections at once. Ctrl-click a tab does this too.")
            Accessible.name: qsTr("Split the panel")
            Accessible.checkable: true
            Accessible.checked: ControlPanel.isSplit
            Rectangle {
                anchors.fill: parent
                z: -1
                radius: width / 2
                color: ControlPanel.isSplit ? Theme.accentSoft : "transparent"
            }
            onClicked: ControlPanel.isSplit = !ControlPanel.isSplit
        }
        CircleButton {
            id: closeButton
            objectName: "closePanel"
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            size: 24
            glyph: 10
            symbol: "xmark"
            tint: Theme.textSecond
            label: qsTr("Close the control panel")
            onClicked: ControlPanel.choose(false)
        }
    }
    Rectangle {
        id: divider
        y: header.height
        width: parent.width
        height: 1
        color: Theme.firmEdgeSubtle
    }

    // --- body
    Item {
        id: body
        objectName: "panelBody"
        y: divider.y + 1
        width: parent.width
        height: Math.max(0, parent.height - y)
        clip: true

        readonly property bool single: panel.visibleSections.length === 1
        readonly property real available: panel.model.stackAvailable(panel.visibleSections.length, height)
        readonly property var heights: {
            panel.weightsTick
            return single ? [] : panel.model.stackHeights(panel.visibleSections, height)
        }

        Loader {
            id: singleSection
            objectName: "singleSection"
            anchors.fill: parent
            active: body.single
            property string section: body.single ? panel.visibleSections[0] : ""
            WindowContext.tourAnchor: section
            sourceComponent: sectionContent
            onSectionChanged: if (active) { active = false; active = true }
        }

        Column {
            id: stack
            objectName: "panelStack"
            visible: !body.single
            width: parent.width
            WindowContext.tourAnchor: visible ? "panelStack" : ""
            Repeater {
                model: body.single ? [] : panel.visibleSections
                Column {
                    id: block
                    required property string modelData
                    required property int index
                    width: stack.width
                    objectName: "block_" + modelData
                    Item {
                        objectName: "stackBlock"
                        width: parent.width
                        height: body.heights[block.index] !== undefined ? body.heights[block.index] : 0
                        clip: true
                        WindowContext.tourAnchor: block.modelData
                        PanelSectionHeader {
                            id: sectionHeader
                            width: parent.width
                            section: block.modelData
                            title: panel.sectionTitle(block.modelData)
                            symbol: panel.sectionSymbol(block.modelData)
                            badge: panel.badgeOf(block.modelData)
                            onHideRequested: ControlPanel.hideNamed(block.modelData)
                        }
                        Rectangle {
                            id: blockDivider
                            y: sectionHeader.height
                            width: parent.width
                            height: 1
                            color: Theme.firmEdgeSubtle
                        }
                        Loader {
                            y: blockDivider.y + 1
                            width: parent.width
                            height: Math.max(0, parent.height - y)
                            clip: true
                            property string section: block.modelData
                            sourceComponent: sectionContent
                                        }
                    }
                    StackResizeHandle {
                        objectName: "stackHandle"
                        visible: block.index < panel.visibleSections.length - 1
                        width: parent.width
                        height: visible ? 9 : 0
                        WindowContext.tourAnchor: block.index === 0 ? "stackHandle" : ""
                        Component.onCompleted: onDrag = (amount) => {
                            const below = panel.visibleSections[block.index + 1]
                            return below === undefined ? 0
                                : ControlPanel.resizeNamed(block.modelData, below, amount, body.available)
                        }
                    }
                }
            }
        }
    }

    Component {
        id: sectionContent
        Item {
            id: content
            objectName: "sectionContent"
            property string section: parent && parent.section !== undefined ? parent.section : ""
            // A section that comes fades in; with motion reduced it is simply there.
            Component.onCompleted: if (Theme.animate) appear.start()
            NumberAnimation {
                id: appear
                target: content
                property: "opacity"
                from: 0
                to: 1
                duration: Theme.motionPanel
                easing.type: Easing.OutCubic
            }
            // Made from its file: a section never shown is not compiled with the window.
            Loader {
                anchors.fill: parent
                source: content.section === "operations" ? Qt.resolvedUrl("../Operations/OperationsSection.qml")
                      : content.section === "details" ? Qt.resolvedUrl("../DetailsSection/DetailsSection.qml")
                      : content.section === "shelf" ? Qt.resolvedUrl("../ShelfPanel/ShelfSection.qml")
                      : ""
            }
        }
    }
}
