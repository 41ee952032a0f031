import QtQuick
import Quillmoor

// The tour's card on its first, a middle and its last stop, with the triangle on three edges.
Rectangle {
    color: Theme.base
    TourLayout { id: stops }
    Row {
        x: 30
        y: 40
        spacing: 40
        Repeater {
            model: [ { step: 0, edge: "top" }, { step: 5, edge: "leading" }, { step: 11, edge: "bottom" } ]
            TourCalloutCard {
                required property var modelData
                readonly property var stop: stops.stopAt(modelData.step)
                symbol: stop.symbol
                kicker: stop.kicker
                title: stop.title
                message: stop.message
                current: modelData.step
                total: 12
                edge: modelData.edge
                pointerOffset: modelData.step === 5 ? -40 : 0
            }
        }
    }
}
