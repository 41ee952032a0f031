#pragma once

// Fixed category colours (file kinds, project kinds, states) made to follow the colour-intensity
// setting: the colour goes through the colour dial and the result is remembered per (colour, step)
// in a process-wide cache that is emptied whole when it holds more than 512 entries. Main thread.

#include <QColor>
#include <QtGlobal>

namespace qm {

struct CategoryTone {
    quint32 hex = 0;
    bool operator==(const CategoryTone&) const = default;
};

struct CategoryTint {
    // The colour adjusted to the current colour intensity (read from the settings object).
    static quint32 tone(quint32 hex);
    static QColor color(quint32 hex);
    static QColor soft(quint32 hex); // color() at opacity 0.16

    // The same at an explicit dial step (what the Theme singleton hands to views).
    static quint32 tone(quint32 hex, int step);

    static constexpr int cacheLimit = 512;
    static int cacheSize();   // tests
    static void clearCache(); // tests
};

} // namespace qm
