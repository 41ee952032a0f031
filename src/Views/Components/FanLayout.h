#pragma once

#include <QList>

#include <span>

namespace qm {

// How the cards of a folder cover's fan sit: two to four cards, front to back, drawn for a 132-point
// square and scaled with the cover. Pure arithmetic, any thread.
struct CardLayout {
    double scale = 1;    // size factor of the 74-point card
    double rotation = 0; // degrees, positive turns clockwise on screen
    double dx = 0;       // offset of the card's centre from the square's centre, in design points
    double dy = 0;       // positive downwards

    bool operator==(const CardLayout&) const = default;
};

struct FanLayout {
    static constexpr double kDesignSide = 132;
    static constexpr double kCardSide = 74;

    // The layouts for `covers` cards (2, 3 or 4); empty for any other count.
    static std::span<const CardLayout> fan(int covers);

    // The same at a cover of `side` points: scale and offsets multiplied by side / 132.
    static QList<CardLayout> placed(int covers, double side);
};

} // namespace qm
