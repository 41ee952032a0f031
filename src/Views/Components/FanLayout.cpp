/*
 * Keeps one fixed table of cards per supported count and scales a copy to the cover's side.
 */
#include "FanLayout.h"

#include <array>

namespace qm {

namespace {

constexpr std::array<CardLayout, 2> kTwo{{{1.0, 4, 8, 9}, {0.9, -10, -10, -8}}};
constexpr std::array<CardLayout, 3> kThree{{{1.0, 0, 0, 11}, {0.9, 11, 15, -6}, {0.82, -13, -15, -10}}};
constexpr std::array<CardLayout, 4> kFour{
    {{1.0, -3, 2, 12}, {0.92, 9, 17, -2}, {0.86, -14, -17, -4}, {0.78, 16, 5, -17}}};

} // namespace

std::span<const CardLayout> FanLayout::fan(int covers)
{
    switch (covers) {
    case 2: return kTwo;
    case 3: return kThree;
    case 4: return kFour;
    default: return {};
    }
}

QList<CardLayout> FanLayout::placed(int covers, double side)
{
    // Rotation stays unscaled, as angles do not depend on size. At side 66 the unit is 0.5, so
    // {1.0, 4, 8, 9} becomes {0.5, 4, 4, 4.5}.
    const double unit = side / kDesignSide;
    QList<CardLayout> cards;
    for (const CardLayout& layout : fan(covers))
        cards.append({layout.scale * unit, layout.rotation, layout.dx * unit, layout.dy * unit});
    return cards;
}

} // namespace qm
