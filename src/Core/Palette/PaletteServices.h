#pragma once

// What the palette asks of the rest of the program: a reading of the window's state for its sources
// (`read`), running an item by id (`run`: the command, place, project, collection, dashboard entry
// or file the id names), whether it moves (animations on and reduce motion off), taking it off the
// window, and telling the file list to swallow the second click of a double-click on a row, and that
// a palette went (`closed`: what the readings keep while a palette is open may go). One
// shared instance, filled by the application's wiring at start; an empty hook reads as the neutral
// value or does nothing. Main thread only.

#include "Core/Palette/PaletteCatalogue.h"

#include <functional>

namespace qm {

struct PaletteServices {
    std::function<PaletteInputs()> read;
    PaletteCatalogue::Run run;
    std::function<bool()> animated;
    std::function<void()> dismiss;
    std::function<void()> swallowSecondClick;
    std::function<void()> closed;

    static PaletteServices& shared()
    {
        static PaletteServices services;
        return services;
    }
};

} // namespace qm
