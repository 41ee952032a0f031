import QtQuick
import Quillmoor

// A compact strip of bars, one per value, scaled to the largest (square-root heights), bottom-aligned,
// with the lit bar (`lit`, or the first largest value) in the dashboard's highlight. Decoration only:
// hidden from accessibility.
MiniBarsItem {
    Accessible.ignored: true
}
