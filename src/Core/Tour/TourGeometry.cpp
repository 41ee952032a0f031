/*
 * Works out the tour's layout and key handling from the arguments alone, with no state kept
 * between calls. callout() is the main path: it joins the chips to the hole, asks placement() for
 * a side, and turns that side into a card centre and a triangle offset. Y grows downwards, so
 * "below" means a larger y.
 */
#include "Core/Tour/TourGeometry.h"

#include "Core/Tour/TourStops.h"

#include <Qt>

#include <algorithm>

namespace qm {

namespace TourGeometry {

QRectF hole(const QRectF& target, const QSizeF& window)
{
    // A target 100 by 30 at the origin grows to (-5, -5)-(105, 35) and is then clipped to (2,
    // 2)-(105, 35).
    const double grow = target.height() < 40 ? 5 : 3;
    const QRectF grown = target.adjusted(-grow, -grow, grow, grow);
    const QRectF area = QRectF(QPointF(0, 0), window).adjusted(2, 2, -2, -2);
    const QRectF clipped = grown.intersected(area);
    return clipped.isEmpty() ? grown : clipped;
}

double cornerRadius(const QString& anchor, double holeHeight)
{
    namespace A = TourAnchor;
    // Added to the control's own radius, so the hole's corner widens along with the hole: a hole
    // 36 high on the search field gets 9 + 5 = 14.
    const double a = holeHeight < 50 ? 5 : 3;
    if (anchor == A::browse || anchor == A::dashboard || anchor == A::panel)
        return 14 + a;
    if (anchor == A::search || anchor == A::dashboardRow || anchor == A::favorites || anchor == A::collections
        || anchor == A::settings)
        return 9 + a;
    if (anchor == A::filter)
        return 8 + a;
    if (anchor == A::details || anchor == A::shelf || anchor == A::operations || anchor == A::panelStack
        || anchor == A::stackHandle)
        return 6 + a;
    return holeHeight * 0.5;   // the tabs, the toggle, the switch, or none: a capsule
}

std::optional<QRectF> chipsCutout(const std::optional<QRectF>& chips, const std::optional<QRectF>& browse)
{
    if (!chips || !browse)
        return std::nullopt;
    // The centre decides: chips that have scrolled more than half out of the list get no cut-out,
    // even though a strip of them still overlaps it.
    if (chips->width() <= 2 || chips->height() <= 2 || !browse->contains(chips->center()))
        return std::nullopt;
    const QRectF cut = chips->intersected(*browse);
    if (cut.isEmpty())
        return std::nullopt;
    return cut;
}

TourCardPlacement placement(const QRectF& s, double h, const QSizeF& window)
{
    const double W = window.width();
    const double H = window.height();
    // Tested first, so a large spotlight takes the card inside even where there is room beside it.
    if (s.height() > H * 0.5 && s.width() > W * 0.4)
        return TourCardPlacement::over();
    // Below is preferred, then above, then the sides. A card 236 high needs 236 + 22 + 16 = 274,
    // so in a window 700 high the hole may end at 426 at the lowest.
    if (h + gap + margin <= H - s.bottom())
        return TourCardPlacement::at(TourEdge::top);
    if (h + gap + margin <= s.top())
        return TourCardPlacement::at(TourEdge::bottom);
    const double left = s.left();
    const double right = W - s.right();
    // A side needs 320 + 22 + 16 = 358. The wider side wins, and a tie puts the card to the left
    // of the hole.
    if (std::max(left, right) >= cardWidth + gap + margin)
        return TourCardPlacement::at(right <= left ? TourEdge::trailing : TourEdge::leading);
    return TourCardPlacement::over();
}

TourCallout callout(QRectF around, QRectF hole, const std::optional<QRectF>& chips, double h, const QSizeF& window)
{
    // Joined to both, so the card keeps clear of the chips and the triangle aims at the middle of
    // the whole.
    if (chips) {
        around = around.united(*chips);
        hole = hole.united(*chips);
    }
    const double W = window.width();
    const double H = window.height();
    const double halfW = cardWidth / 2;
    TourCallout c;
    c.placement = placement(hole, h, window);
    if (c.placement.inside) {
        // In a window 700 high with the hole ending at 698, a card 236 high is centred at 684 - 22
        // - 118 = 544.
        c.centre = QPointF(hole.center().x(), std::min(H - margin, hole.bottom()) - gap - h / 2);
        return c;
    }
    switch (c.placement.edge) {
    case TourEdge::top:
    case TourEdge::bottom: {
        // The lower bound wins when the window is too narrow for the card, a case in which
        // std::clamp would have its limits reversed. The card's centre is then at 160 + 16 = 176.
        const double x = std::min(std::max(W - halfW - margin, halfW + margin), std::max(around.center().x(), halfW + margin));
        const double y = c.placement.edge == TourEdge::top ? hole.bottom() + gap + h / 2 : hole.top() - gap - h / 2;
        c.centre = QPointF(x, y);
        // The triangle stays 28 from the card's corners. A target centred at x = 50 in a window
        // 1000 wide has the card at 176 and the offset at -126.
        c.pointerOffset = std::clamp(around.center().x() - x, -(halfW - 28), halfW - 28);
        break;
    }
    case TourEdge::leading:
    case TourEdge::trailing: {
        const double x = c.placement.edge == TourEdge::leading ? hole.right() + gap + halfW : hole.left() - gap - halfW;
        const double y = std::min(std::max(H - h / 2 - margin, h / 2 + margin), std::max(hole.center().y(), h / 2 + margin));
        c.centre = QPointF(x, y);
        // Written without std::clamp because a card under 56 high would reverse the limits.
        c.pointerOffset = std::min(h / 2 - 28, std::max(hole.center().y() - y, 28 - h / 2));
        break;
    }
    }
    return c;
}

} // namespace TourGeometry

TourKeyAction tourKeyAction(int key, bool autoRepeat, bool focusedControl)
{
    const bool pressKey = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
    const bool known = pressKey || key == Qt::Key_Right || key == Qt::Key_Left || key == Qt::Key_Escape;
    if (!known)
        return TourKeyAction::none;
    // Comes after the test for known keys, so a held key that the tour does not use still answers
    // none.
    if (autoRepeat)
        return TourKeyAction::swallow;
    if (pressKey)
        return focusedControl ? TourKeyAction::pressFocused : TourKeyAction::advance;
    if (key == Qt::Key_Right)
        return TourKeyAction::advance;
    if (key == Qt::Key_Left)
        return TourKeyAction::back;
    return TourKeyAction::finish;
}

} // namespace qm
