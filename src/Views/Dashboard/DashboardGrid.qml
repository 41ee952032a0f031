import QtQuick
import Quillmoor

// The twelve-column grid of the dashboard's pieces: one tile per placement of the grid model, sliding
// to its new slot when the layout changes (not while the width keeps changing: tiles jump until it has
// been still for 0.15 s), the carried tile following the pointer. Editing runs in GridEditController.
Item {
    id: grid
    objectName: "dashboardGrid"
    property DashboardGridModel model
    property GridEditController controller
    property DashboardScreenModel screenModel
    property StorageChartsModel charts
    property bool windowMoving: false

    implicitHeight: model ? model.contentHeight : 0
    height: implicitHeight

    // The first measurement is not a change: it does not stop the slides.
    property bool measured: false
    onWidthChanged: {
        if (!model)
            return
        if (measured) {
            windowMoving = true
            settle.restart()
        }
        measured = width > 0
        model.width = width
    }
    Component.onCompleted: if (model) { model.width = width; measured = width > 0 }
    Timer { id: settle; interval: 150; onTriggered: grid.windowMoving = false }

    function tileOf(key) {
        for (let i = 0; i < tiles.count; ++i) {
            const t = tiles.itemAt(i)
            if (t && t.key === key)
                return t
        }
        return null
    }

    Repeater {
        id: tiles
        model: grid.model
        delegate: GridTileView {
            id: tileView
            required property string key
            required property real tileX
            required property real tileY
            required property real tileWidth
            required property real tileHeight
            pieceKey: key
            slotX: tileX
            slotY: tileY
            slotWidth: tileWidth
            slotHeight: tileHeight
            gridItem: grid
            controller: grid.controller
            screenModel: grid.screenModel
            animate: !grid.windowMoving
            DashboardPieceView {
                anchors.fill: parent
                key: tileView.pieceKey
                screenModel: grid.screenModel
                charts: grid.charts
            }
        }
    }
}
