#pragma once

// Where the tour's spotlight and card go, as pure functions of the anchors' frames and the window's
// size (all in the overlay's coordinates, which are the window's): the hole grown round a target,
// its corner radius, the second cut-out round the kind chips, the side of the hole the card takes
// and the card's centre and triangle offset. Any thread; nothing fails (an empty or off-screen
// rectangle still gets an answer).

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace qm {

// The card side that faces the spotlight: top (card below it), bottom (card above), leading (card
// to its right), trailing (card to its left).
enum class TourEdge { top, bottom, leading, trailing };

struct TourCardPlacement {
    bool inside = false;              // over the spotlight, near its bottom; no triangle
    TourEdge edge = TourEdge::top;    // meaningful when not inside
    bool operator==(const TourCardPlacement&) const = default;
    static TourCardPlacement at(TourEdge edge) { return {false, edge}; }
    static TourCardPlacement over() { return {true, TourEdge::top}; }
};

struct TourCallout {
    TourCardPlacement placement;
    QPointF centre;           // of the card
    double pointerOffset = 0; // of the triangle from the middle of its edge
};

namespace TourGeometry {
inline constexpr double cardWidth = 320;
inline constexpr double defaultCardHeight = 236;
inline constexpr double gap = 22;       // between the hole and the card
inline constexpr double margin = 16;    // between the card and the window's edge
inline constexpr double chipsRadius = 16;

// The hole round `target`: grown by 5 on each side under 40 points of height, else by 3, then clipped
// to the window inset by 2; a hole wholly outside that area stays unclipped.
QRectF hole(const QRectF& target, const QSizeF& window);
// The corner radius of the hole of height `holeHeight` on `anchor` (empty: none).
double cornerRadius(const QString& anchor, double holeHeight);
// The chips' cut-out: their frame, in the overlay's coordinates, where it is larger than 2 by 2 and its
// centre lies in the list's frame, cut to that frame; none otherwise.
std::optional<QRectF> chipsCutout(const std::optional<QRectF>& chips, const std::optional<QRectF>& browse);
// The side of `spotlight` the card of height `cardHeight` takes in a window of `window`.
TourCardPlacement placement(const QRectF& spotlight, double cardHeight, const QSizeF& window);
// The card's place beside `hole` (the target before growing is `around`), with the chips' cut-out
// joined to both when there is one.
TourCallout callout(QRectF around, QRectF hole, const std::optional<QRectF>& chips, double cardHeight,
                    const QSizeF& window);
} // namespace TourGeometry

// What a key does while the tour runs. `focusedControl`: one of the card's buttons has the focus
// (it takes Return and Space itself). Auto-repeats are swallowed: a held key moves one step.
enum class TourKeyAction { none, advance, back, finish, pressFocused, swallow };
TourKeyAction tourKeyAction(int key, bool autoRepeat, bool focusedControl);

} // namespace qm
